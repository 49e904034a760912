// The GNOME Shell desktop against a private gnome-shell --headless with our
// extension installed from the source tree, each result checked with the
// extension's own list read through gdbus, or with the client's exit.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "shell_fixture.h"

namespace {

const DesktopInterface& gnome_desktop = taskherd::gnome::desktop_interface;

// The window `title` as the extension lists it through gdbus in `s`; null
// when it does not.
nlohmann::json shown_in(ShellSession& s, const std::string& title) {
    std::string out = s.run(
        "gdbus call --session --dest org.gnome.Shell --object-path /org/taskherd/Windows1 "
        "--method org.taskherd.Windows1.List");
    // gdbus prints ('text',) with the text's quotes escaped.
    std::size_t from = out.find('{'), to = out.rfind('}');
    if (from == std::string::npos || to == std::string::npos) return nullptr;
    std::string text = out.substr(from, to - from + 1);
    for (std::size_t at; (at = text.find("\\\"")) != std::string::npos;) text.erase(at, 1);
    nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
    if (!list.is_object()) return nullptr;
    for (const nlohmann::json& w : list["windows"]) {
        if (w["title"] == title) return w;
    }
    return nullptr;
}

class GnomeTest : public ShellDesktopTest<GnomeTest> {
public:
    static constexpr const char* compositor = "gnome-shell";
    static bool start(ShellSession& s, std::string* error) {
        return s.start_gnome(GNOME_EXTENSION, error);
    }
    static const DesktopInterface& desktop() { return gnome_desktop; }

protected:
    void SetUp() override {
        REQUIRE_PROGRAMS("gdbus", "gsettings");
        ShellDesktopTest::SetUp();
    }

    nlohmann::json shown(const std::string& title) { return shown_in(*session, title); }
    template <typename Check>
    bool eventually_shown(const std::string& title, Check holds) {
        return eventually(
            [&] {
                nlohmann::json w = shown(title);
                return !w.is_null() && holds(w);
            },
            4000);
    }
    // A window titled `title` (zenity's, or a terminal's), once the shell
    // has placed it (a window just mapped may still be moved to where the
    // shell puts new windows).
    pid_t zenity(const std::string& title) {
#ifdef GNOME_TITLED_TERMINAL
        // GNOME 48 minimizes no dialog, and zenity 4 makes only dialogs.
        pid_t p = client({"foot", "--title", title, "sleep", "600"});
#else
        pid_t p = client({"zenity", "--info", "--text", "x", "--title", title},
                         {{"GDK_BACKEND", "wayland"}});
#endif
        EXPECT_TRUE(eventually(
            [&] {
                nlohmann::json before = shown(title);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                nlohmann::json after = shown(title);
                return !before.is_null() && before["width"] > 0 && before == after;
            },
            10000));
        return p;
    }
};

TEST_F(GnomeTest, ListsEachWindowWithItsPidAndGeometry) {
    pid_t zen = zenity("gnome-list");
    std::vector<DesktopWindow> list;
    ASSERT_TRUE(gnome_desktop.list(&list));
    const DesktopWindow* w = nullptr;
    for (const DesktopWindow& d : list) w = d.title == "gnome-list" ? &d : w;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->pid, static_cast<PID>(zen));
    EXPECT_NE(w->handle & DESKTOP_WAYLAND_HANDLE, 0u);
    nlohmann::json s = shown("gnome-list");
    EXPECT_EQ(nlohmann::json({w->left, w->top, w->width, w->height}),
              nlohmann::json({s["x"], s["y"], s["width"], s["height"]}));
    gnome_desktop.disconnect();
    ASSERT_TRUE(gnome_desktop.connect());
    EXPECT_EQ(handle_of("gnome-list"), w->handle);
}

TEST_F(GnomeTest, MinimizesRestoresMovesAndRestacks) {
    zenity("gnome-below");
    zenity("gnome-act");
    ULONG h = handle_of("gnome-act");
    ULONG below = handle_of("gnome-below");
    EXPECT_EQ(gnome_desktop.change({h, DESKTOP_MINIMIZE}), DESKTOP_DONE);
    EXPECT_TRUE(eventually_shown("gnome-act", [](auto& w) { return w["minimized"] == true; }));
    EXPECT_EQ(gnome_desktop.change({h, DESKTOP_RESTORE | DESKTOP_SHOW}), DESKTOP_DONE);
    EXPECT_TRUE(eventually_shown("gnome-act", [](auto& w) { return w["minimized"] == false; }));
    EXPECT_EQ(gnome_desktop.change({h, DESKTOP_MOVE, 50, 70, 0, 0}), DESKTOP_DONE)
        << shown("gnome-act");
    EXPECT_TRUE(
        eventually_shown("gnome-act", [](auto& w) { return w["x"] == 50 && w["y"] == 70; }));
    EXPECT_EQ(gnome_desktop.change({below, DESKTOP_RAISE}), DESKTOP_DONE);
    long under = shown("gnome-act")["stacking"];
    EXPECT_TRUE(
        eventually_shown("gnome-below", [under](auto& w) { return w["stacking"] > under; }));
    EXPECT_EQ(gnome_desktop.change({below, DESKTOP_LOWER}), DESKTOP_DONE);
    long over = shown("gnome-act")["stacking"];
    EXPECT_TRUE(eventually_shown("gnome-below", [over](auto& w) { return w["stacking"] < over; }));
}

TEST_F(GnomeTest, MaximizesSizesAndActivatesATerminal) {
    client({"weston-terminal"});
    ASSERT_TRUE(eventually([&] { return handle_of("Wayland Terminal") != 0; }, 10000));
    ULONG h = handle_of("Wayland Terminal");
    // Maximizing a minimized window shows it maximized.
    ASSERT_EQ(gnome_desktop.change({h, DESKTOP_MINIMIZE}), DESKTOP_DONE);
    EXPECT_EQ(gnome_desktop.change({h, DESKTOP_MAXIMIZE | DESKTOP_SHOW}), DESKTOP_DONE);
    EXPECT_TRUE(eventually_shown("Wayland Terminal", [](auto& w) {
        return w["maximized"] == true && w["minimized"] == false;
    }));
    EXPECT_EQ(gnome_desktop.change({h, DESKTOP_RESTORE | DESKTOP_SHOW}), DESKTOP_DONE);
    EXPECT_EQ(gnome_desktop.change({h, DESKTOP_MOVE | DESKTOP_SIZE, 20, 40, 640, 420}),
              DESKTOP_DONE);
    EXPECT_TRUE(eventually_shown("Wayland Terminal", [](auto& w) {
        return w["maximized"] == false && w["x"] == 20 && w["y"] == 40 &&
               std::abs(static_cast<int>(w["width"]) - 640) < 32;
    }));
    EXPECT_EQ(gnome_desktop.activate(h), DESKTOP_DONE);
    EXPECT_TRUE(eventually_shown("Wayland Terminal", [](auto& w) { return w["active"] == true; }));
}

// The keywords of today's desktops: application names, keep-above, full
// screen and a move to another workspace, each read back through gdbus.
TEST_F(GnomeTest, AppsAboveFullscreenAndWorkspace) {
    client({"weston-terminal"});
    ASSERT_TRUE(eventually([&] { return handle_of("Wayland Terminal") != 0; }, 10000));
    ULONG h = handle_of("Wayland Terminal");
    std::vector<std::string> apps;
    ASSERT_EQ(gnome_desktop.app_names(h, &apps), DESKTOP_DONE);
    ASSERT_FALSE(apps.empty());
    EXPECT_EQ(shown("Wayland Terminal")["apps"][0], apps[0]);
    ASSERT_EQ(gnome_desktop.set_state(h, WST_ABOVE, 1), DESKTOP_DONE);
    EXPECT_TRUE(eventually_shown("Wayland Terminal", [](auto& w) { return w["above"] == true; }));
    ASSERT_EQ(gnome_desktop.set_state(h, WST_FULLSCREEN, 1), DESKTOP_DONE);
    ASSERT_EQ(gnome_desktop.set_state(h, WST_FULLSCREEN, 0), DESKTOP_DONE);
    EXPECT_TRUE(
        eventually_shown("Wayland Terminal", [](auto& w) { return w["fullscreen"] == false; }));
    EXPECT_EQ(gnome_desktop.set_state(h, WST_WORKSPACE, 99), DESKTOP_NO_WORKSPACE);
    ASSERT_EQ(gnome_desktop.set_state(h, WST_WORKSPACE, 2), DESKTOP_DONE);
    DesktopState s;
    ASSERT_EQ(gnome_desktop.query_state(h, &s), DESKTOP_DONE);
    EXPECT_EQ(s.workspace, 2);
    EXPECT_TRUE(s.above);
}

TEST_F(GnomeTest, CloseEndsTheClient) {
    pid_t zen = zenity("gnome-close");
    EXPECT_EQ(gnome_desktop.close(handle_of("gnome-close")), DESKTOP_DONE);
    EXPECT_TRUE(eventually([&] { return session->exited(zen); }, 4000));
}

TEST_F(GnomeTest, TaskBarFlagAndHidingAreNotOffered) {
    zenity("gnome-refuse");
    ULONG h = handle_of("gnome-refuse");
    EXPECT_EQ(gnome_desktop.set_task_list(h, false), DESKTOP_UNSUPPORTED);
    EXPECT_EQ(gnome_desktop.change({h, DESKTOP_HIDE}), DESKTOP_UNSUPPORTED);
    nlohmann::json w = shown("gnome-refuse");
    EXPECT_EQ(w["skipTaskbar"], false);
    EXPECT_EQ(w["minimized"], false);
    EXPECT_EQ(gnome_desktop.activate(DESKTOP_WAYLAND_HANDLE | 0x7654321), DESKTOP_NO_WINDOW);
}

TEST_F(GnomeTest, TheToolListsAndActsByHandle) {
    pid_t zen = zenity("gnome-tool");
    std::string tool = std::string(TASKHERD_BINARY);
    std::istringstream listing(session->run(tool + " /V"));
    std::string handle;
    for (std::string line; std::getline(listing, line);) {
        if (!line.ends_with(" gnome-tool")) continue;
        handle = line.substr(0, 10);
        EXPECT_EQ(std::stoul(line.substr(11, line.find(' ', 11) - 11), nullptr, 16),
                  static_cast<unsigned long>(zen));
    }
    ASSERT_FALSE(handle.empty());
    EXPECT_EQ(session->run(tool + " /MIN /HW:" + handle + " 2>&1; echo rc=$?"), "rc=0\n");
    EXPECT_TRUE(eventually_shown("gnome-tool", [](auto& w) { return w["minimized"] == true; }));
    std::string off = session->run(tool + " /T:OFF /HW:" + handle + " 2>&1; echo rc=$?");
    EXPECT_EQ(off, "error: the desktop (gnome) has no means for this action.\r\nrc=50\n");
    EXPECT_EQ(shown("gnome-tool")["skipTaskbar"], false);
}

// What the extension is asked, read by dbus-monitor: a command reads the
// list once, asks once per change and has the state read back in that
// answer; a refused action asks nothing beyond the list.
TEST_F(GnomeTest, ACommandReadsTheListOnceAndAsksOncePerChange) {
    REQUIRE_PROGRAMS("dbus-monitor");
    zenity("gnome-calls");
    log_calls("org.gnome.Shell", "/org/taskherd/Windows1", "org.taskherd.Windows1");
    // The window's state, read through gdbus between two marks.
    auto state = [&](const char* key) {
        nlohmann::json value = shown("gnome-calls")[key];
        asked_until("MarkShown");
        return value;
    };
    std::string tool = std::string(TASKHERD_BINARY) + " ";
    EXPECT_EQ(session->run(tool + "/MIN gnome-calls 2>&1; echo rc=$?"), "rc=0\n");
    EXPECT_EQ(asked_until("MarkMinimized"), (std::vector<std::string>{"List", "Change"}));
    EXPECT_EQ(state("minimized"), true);
    for (const char* refused : {"/HIDE", "/T:OFF"}) {
        session->run(tool + refused + " gnome-calls");
        EXPECT_EQ(asked_until("MarkRefused"), std::vector<std::string>{"List"}) << refused;
    }
    EXPECT_EQ(session->run(tool + "/R gnome-calls 2>&1; echo rc=$?"), "rc=0\n");
    EXPECT_EQ(asked_until("MarkRestored"), (std::vector<std::string>{"List", "Change"}));
    EXPECT_EQ(state("minimized"), false);
}

// A program in a sandbox of its own root, as a Flatpak application is (with
// its /.flatpak-info), is refused; this test's own calls are answered.
TEST_F(GnomeTest, ASandboxedCallerIsRefused) {
    REQUIRE_PROGRAMS("unshare", "chroot");
    zenity("gnome-sandbox");
    std::string list =
        "gdbus call --session --dest org.gnome.Shell --object-path /org/taskherd/Windows1 "
        "--method org.taskherd.Windows1.List";
    std::string out = session->run(
        "unshare --mount --propagation private sh -c 'r=$(mktemp -d) && "
        "mount -t tmpfs sandbox $r && mkdir $r/usr $r/tmp $r/proc && "
        "for l in bin lib lib64 sbin; do ln -s usr/$l $r/$l; done && "
        "mount --rbind /usr $r/usr && mount --rbind /tmp $r/tmp && "
        "mount --rbind /proc $r/proc && echo [Application] >$r/.flatpak-info && "
        "exec chroot $r " +
        list + "' 2>&1");
    EXPECT_NE(out.find("org.freedesktop.DBus.Error.AccessDenied"), std::string::npos) << out;
    EXPECT_EQ(out.find("gnome-sandbox"), std::string::npos) << out;
    EXPECT_NE(session->run(list).find("gnome-sandbox"), std::string::npos);
}

TEST_F(GnomeTest, TheChosenDesktopIsTheOneUsed) {
    zenity("gnome-chosen");
    std::string tool = std::string(TASKHERD_BINARY) + " /V 2>&1; echo rc=$?";
    std::string gnome = session->run("TASKHERD_DESKTOP=gnome " + tool);
    EXPECT_NE(gnome.find(" gnome-chosen\n"), std::string::npos) << gnome;
    EXPECT_EQ(session->run("TASKHERD_DESKTOP=kwin " + tool),
              "error: no desktop found; looked for: kwin.\r\n"
              "error: Presentation Manager  not available\r\nrc=1\n");
}

// A compositor nested in a GNOME session (here weston, beside it) sees the
// shell's bus name: the tool acts on neither, and says why in one line.
TEST_F(GnomeTest, TheShellsBusNameIsNotTheDesktopOfAnotherDisplay) {
    REQUIRE_PROGRAMS("weston", "wayland-info");
    zenity("gnome-outer");
    expect_refused_beside_weston("/MIN /A /X:.");
    EXPECT_EQ(shown("gnome-outer")["minimized"], false);
}

TEST_F(GnomeTest, MinimizeTypedInATerminalMinimizesThatTerminal) {
    // weston-terminal runs $SHELL: here a script that types the command
    // once the test has seen the terminal's window up.
    std::string go = session->dir + "/go";
    mkfifo(go.c_str(), 0600);
    std::string shell = session->dir + "/minimize.sh";
    std::ofstream(shell) << "#!/bin/sh\nread line <" << go << "\n"
                         << TASKHERD_BINARY << " /MIN\nexec sleep 600\n";
    chmod(shell.c_str(), 0700);
    client({"weston-terminal"}, {{"SHELL", shell}});
    ASSERT_TRUE(eventually_shown("Wayland Terminal", [](auto& w) { return w["width"] > 0; }));
    std::ofstream(go) << "go" << std::endl;
    EXPECT_TRUE(
        eventually_shown("Wayland Terminal", [](auto& w) { return w["minimized"] == true; }));
    std::string listing = session->run(std::string(TASKHERD_BINARY) + " /V");
    EXPECT_NE(listing.find(" OS/2 win Wayland Terminal\n"), std::string::npos) << listing;
}

// A copy of our extension, its script changed by `edit` (false when it
// found nothing to change), in a new directory under /tmp held in *parent;
// the copy's directory, or "" when it could not be made.
template <typename Edit>
std::string edited_extension(std::string* parent, Edit edit) {
    char templ[] = "/tmp/taskherd-extension-XXXXXX";
    if (mkdtemp(templ) == nullptr) return "";
    *parent = templ;
    std::filesystem::path to = std::filesystem::path(templ) / "taskherd-windows@taskherd";
    std::filesystem::create_directory(to);
    std::filesystem::copy_file(std::string(GNOME_EXTENSION) + "/metadata.json",
                               to / "metadata.json");
    std::ifstream in(std::string(GNOME_EXTENSION) + "/extension.js");
    std::string js((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!edit(js)) return "";
    std::ofstream(to / "extension.js") << js;
    return to.string();
}

// An extension under our name that answers List with what the test writes
// in the file `forged` of the session's home: the tool must say so in one
// line and fail, whatever comes.
class GnomeForgedTest : public ::testing::Test {
protected:
    static inline ShellSession* session = nullptr;

    static void SetUpTestSuite() {
        session = new ShellSession;
        if (!have_program("gnome-shell")) return;
        std::string to = edited_extension(&dir, [](std::string& js) {
            std::size_t at = js.find("    List() {");
            if (at == std::string::npos) return false;
            js.insert(at,
                      "    List() {\n"
                      "        const [, bytes] = GLib.file_get_contents(GLib.get_home_dir() + "
                      "'/forged');\n"
                      "        return new TextDecoder().decode(bytes);\n"
                      "    }\n\n    RealList() {");
            js.erase(js.find("    List() {", at + 20), 12);
            return true;
        });
        ASSERT_FALSE(to.empty());
        std::string error;
        if (!session->start_gnome_only(to, &error)) {
            ADD_FAILURE() << error;
            return;
        }
        // The shell answers before it has loaded its extensions.
        std::ofstream(session->dir + "/home/forged") << "{}";
        if (!eventually(
                [] {
                    return session->run(
                               "gdbus call --session --dest org.gnome.Shell --object-path "
                               "/org/taskherd/Windows1 --method "
                               "org.taskherd.Windows1.List >/dev/null && echo up") == "up\n";
                },
                10000)) {
            ADD_FAILURE() << "the forged extension did not answer";
        }
    }
    static void TearDownTestSuite() {
        delete session;
        session = nullptr;
        std::filesystem::remove_all(dir);
    }
    static inline std::string dir;
};

TEST_F(GnomeForgedTest, AMalformedListIsOneLineAndExitCodeOne) {
    REQUIRE_PROGRAMS("gnome-shell", "dbus-daemon", "gsettings");
    const std::string window = R"("id": "7", "xid": 0, "title": "t", "pid": 1, "x": 0, "y": 0,
        "width": 9, "height": 9, "minimized": false, "maximized": false,
        "skipTaskbar": false, "stacking": 0, "active": false)";
    const std::string screen = R"("screen": {"width": 1280, "height": 800})";
    const std::vector<std::string> answers = {
        "no list at all",
        "{" + screen + R"(, "windows": [{"id": 7, "title": 5}]})",
        "{" + screen + R"(, "windows": [{"title": "no id"}]})",
        "{" + screen + R"(, "windows": [{)" + window + R"(, "pid": "one"}]})",
        "{" + screen + R"(, "windows": )" + std::string(1 << 20, '[') + "}",
        "{" + screen + R"(, "windows": [{)" + window + R"(, "title": ")" +
            std::string(1 << 22, 'x') + R"("}]})",
    };
    for (const std::string& answer : answers) {
        SCOPED_TRACE(answer.substr(0, 80));
        std::ofstream(session->dir + "/home/forged") << answer;
        std::string out = session->run(std::string("XDG_CURRENT_DESKTOP=GNOME ") + TASKHERD_BINARY +
                                       " /V 2>&1 >/dev/null; echo \"rc=$?\"");
        EXPECT_EQ(out, "error: cannot retrieve window list.\r\nrc=1\n") << out.substr(0, 300);
    }
}

// What the tool says on stderr, and its exit code, when it lists in `s`.
std::string notice_of(ShellSession& s) {
    return s.run(std::string("XDG_CURRENT_DESKTOP=GNOME ") + TASKHERD_BINARY +
                 " /V 2>&1 >/dev/null; echo \"rc=$?\"");
}

const std::string kUuid = "taskherd-windows@taskherd";
// Without the extension, GNOME Shell offers no other program a window list.
const std::string kNotAvailable =
    "error: the Wayland compositor of gnome-test offers other programs no window list; looked "
    "for: sway, kwin, gnome, wlroots (WAYLAND_DISPLAY=gnome-test), x11 (DISPLAY=).\r\n"
    "error: Presentation Manager  not available\r\nrc=1\n";

// Installed while the shell runs, as a user installs the package: each
// notice, followed to the letter, leads to the next, and the last to a
// listing.
TEST(GnomeEnablingTest, TheNoticesFollowedInTurnEndWithAListing) {
    REQUIRE_PROGRAMS("gnome-shell", "dbus-daemon", "gsettings", "gnome-extensions",
                     "weston-terminal");
    ShellSession s;
    std::string error;
    ASSERT_TRUE(s.start_gnome("", &error)) << error;
    std::filesystem::path to =
        std::filesystem::path(s.dir) / "home/.local/share/gnome-shell/extensions" / kUuid;
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::create_directory_symlink(GNOME_EXTENSION, to);
    std::string out = notice_of(s);
    EXPECT_EQ(out, "warning: GNOME Shell shows its windows only through the extension " + kUuid +
                       ", which this session has not loaded: log out and in again (GNOME Shell "
                       "sees a newly installed extension only then), then run \"gnome-extensions "
                       "enable " +
                       kUuid + "\".\r\n" + kNotAvailable);
    ASSERT_TRUE(s.restart_gnome(&error)) << error;
    // The shell answers before it has looked at its extensions.
    std::string expected = "warning: GNOME Shell shows its windows only through the extension " +
                           kUuid + ", which is not enabled: run \"gnome-extensions enable " +
                           kUuid + "\".\r\n" + kNotAvailable;
    EXPECT_TRUE(eventually([&] { return (out = notice_of(s)) == expected; }, 5000)) << out;
    s.run("gnome-extensions enable " + kUuid);
    s.spawn({"weston-terminal"});
    std::string listing;
    EXPECT_TRUE(eventually(
        [&] {
            listing = s.run(std::string(TASKHERD_BINARY) + " /V 2>&1");
            return listing.find("warning") == std::string::npos &&
                   listing.find(" Wayland Terminal\n") != std::string::npos;
        },
        10000))
        << listing;
}

// The form of the extension made for the other GNOME Shells.
TEST(GnomeEnablingTest, AnExtensionOfTheOtherFormIsNamedOutOfDate) {
    REQUIRE_PROGRAMS("gnome-shell", "dbus-daemon", "gsettings");
    ShellSession s;
    std::string error;
    ASSERT_TRUE(s.start_gnome_only(GNOME_OTHER_EXTENSION, &error)) << error;
    // The shell answers before it has looked at its extensions.
    std::string expected = "warning: GNOME Shell reports the extension " + kUuid +
                           " as OUT OF DATE: install the form made for this GNOME Shell (see "
                           "the manual, GNOME Shell), log out and in again, then run "
                           "\"gnome-extensions enable " +
                           kUuid + "\".\r\n" + kNotAvailable;
    std::string out;
    EXPECT_TRUE(eventually([&] { return (out = notice_of(s)) == expected; }, 5000)) << out;
}

// An extension that GNOME Shell loaded but that failed as it was enabled.
TEST(GnomeEnablingTest, AnExtensionThatFailsToEnableIsNamedError) {
    REQUIRE_PROGRAMS("gnome-shell", "dbus-daemon", "gsettings");
    std::string parent;
    std::string broken = edited_extension(&parent, [](std::string& js) {
        std::size_t at = js.find("    enable() {\n");
        if (at == std::string::npos) return false;
        js.insert(at + 15, "        throw new Error('taskherd test: no interface');\n");
        return true;
    });
    ASSERT_FALSE(broken.empty());
    ShellSession s;
    std::string error;
    ASSERT_TRUE(s.start_gnome_only(broken, &error)) << error;
    // The shell answers before it has looked at its extensions.
    std::string expected = "warning: GNOME Shell reports the extension " + kUuid +
                           " as ERROR: \"gnome-extensions info " + kUuid +
                           "\" names the fault; reinstall taskherd, log out and in again, then "
                           "run \"gnome-extensions enable " +
                           kUuid + "\".\r\n" + kNotAvailable;
    std::string out;
    EXPECT_TRUE(eventually([&] { return (out = notice_of(s)) == expected; }, 5000)) << out;
    std::filesystem::remove_all(parent);
}

// An extension loaded before taskherd was updated knows only the single
// steps of the interface: each request is carried out with them.
TEST(GnomeOlderExtensionTest, ActionsAreCarriedOutStepByStep) {
    REQUIRE_PROGRAMS("gnome-shell", "dbus-daemon", "gsettings", "gdbus", "weston-terminal");
    std::string parent;
    std::string older = edited_extension(&parent, [](std::string& js) {
        for (const char* name : {"Change", "Act"}) {
            std::string entry = std::string("<method name=\"") + name + "\">";
            std::size_t at = js.find(entry);
            if (at == std::string::npos) return false;
            js.replace(at, entry.size(), std::string("<method name=\"Later") + name + "\">");
        }
        return true;
    });
    ASSERT_FALSE(older.empty());
    ShellSession s;
    std::string error;
    ASSERT_TRUE(s.start_gnome(older, &error)) << error;
    s.spawn({"weston-terminal"});
    ASSERT_TRUE(eventually([&] { return !shown_in(s, "Wayland Terminal").is_null(); }, 10000));
    std::string tool = std::string(TASKHERD_BINARY) + " ";
    auto state = [&](const char* key) { return shown_in(s, "Wayland Terminal")[key]; };
    EXPECT_EQ(s.run(tool + "/MAX \"Wayland Terminal\" 2>&1; echo rc=$?"), "rc=0\n");
    EXPECT_EQ(state("maximized"), true);
    EXPECT_EQ(s.run(tool + "/MIN \"Wayland Terminal\" 2>&1; echo rc=$?"), "rc=0\n");
    EXPECT_EQ(state("minimized"), true);
    EXPECT_EQ(s.run(tool + "/R \"Wayland Terminal\" 2>&1; echo rc=$?"), "rc=0\n");
    EXPECT_EQ(state("minimized"), false);
    EXPECT_EQ(state("maximized"), false);
    EXPECT_EQ(s.run(tool + "/ABOVE:on \"Wayland Terminal\" 2>&1; echo rc=$?"), "rc=0\n");
    EXPECT_EQ(state("above"), true);
    std::filesystem::remove_all(parent);
}

}  // namespace
