// The GNOME Shell desktop against a private gnome-shell --headless with our
// extension installed from the source tree, each result checked with the
// extension's own list read through gdbus, or with the client's exit.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "shell_fixture.h"

namespace {

// Drives window changes through gnome_desktop or the taskherd binary and judges them by a second
// reading that does not pass through either. A test opens a client, waits for its window, looks up
// its handle by title, asks for a change and then polls shown() until the window's state agrees.
// That order matters: a handle exists only once the window is listed, and a change may become
// visible only after the call has returned. The tests share the fixture's session, so each titles
// its zenity windows differently to find its own. The last test stands apart, with a session that
// has no extension.
class GnomeTest : public ShellDesktopTest<GnomeTest> {
public:
    // The base template receives this class as its argument, so these static members can be
    // reached by name without virtual calls.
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

    // The window `title` as the extension lists it through gdbus; null
    // when it does not.
    nlohmann::json shown(const std::string& title) {
        std::string out = session->run(
            "gdbus call --session --dest org.gnome.Shell --object-path /org/taskherd/Windows1 "
            "--method org.taskherd.Windows1.List");
        // gdbus prints ('text',) with the text's quotes escaped.
        std::size_t from = out.find('{'), to = out.rfind('}');
        // A failed call prints no JSON object, so missing braces count as "not listed" and a
        // polling caller simply tries again.
        if (from == std::string::npos || to == std::string::npos) return nullptr;
        std::string text = out.substr(from, to - from + 1);
        // Drops the backslash and keeps the quote, so {\"x\":50} becomes {"x":50}. The loop ends
        // when no escaped quote is left.
        for (std::size_t at; (at = text.find("\\\"")) != std::string::npos;) text.erase(at, 1);
        // With exceptions turned off, malformed text gives a discarded value, which is not an
        // object and so also ends as null.
        nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
        if (!list.is_object()) return nullptr;
        // A missing "windows" key reads as null here, and iterating over null runs the loop zero
        // times.
        for (const nlohmann::json& w : list["windows"]) {
            if (w["title"] == title) return w;
        }
        return nullptr;
    }
    template <typename Check>
    bool eventually_shown(const std::string& title, Check holds) {
        // The state is read afresh on every attempt. A window not listed counts as "not yet", so
        // `holds` is never handed null and may index its fields directly.
        return eventually(
            [&] {
                nlohmann::json w = shown(title);
                return !w.is_null() && holds(w);
            },
            4000);
    }
    // A zenity window titled `title`, once the shell has placed it (a window
    // just mapped may still be moved to where the shell puts new windows).
    pid_t zenity(const std::string& title) {
        pid_t p = client({"zenity", "--info", "--text", "x", "--title", title},
                         {{"GDK_BACKEND", "wayland"}});
        // Two readings 50 ms apart must be equal in every field, which shows that the window has
        // settled; a later position check could otherwise catch the shell's own move. A failure is
        // recorded, but the pid is still returned.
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
    // Keeps a pointer into `list`, so the vector must stay unchanged while `w` is in use, which
    // includes the comparison after reconnecting.
    for (const DesktopWindow& d : list) w = d.title == "gnome-list" ? &d : w;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->pid, static_cast<PID>(zen));
    EXPECT_NE(w->handle & DESKTOP_WAYLAND_HANDLE, 0u);
    nlohmann::json s = shown("gnome-list");
    EXPECT_EQ(nlohmann::json({w->left, w->top, w->width, w->height}),
              nlohmann::json({s["x"], s["y"], s["width"], s["height"]}));
    // A handle has to outlive the connection, because one run of the tool prints it and a later
    // run is given it through /HW.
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
    // Without DESKTOP_SIZE the two zeros are no size request; only the position is checked
    // afterwards.
    EXPECT_EQ(gnome_desktop.change({h, DESKTOP_MOVE, 50, 70, 0, 0}), DESKTOP_DONE) << shown("gnome-act");
    EXPECT_TRUE(eventually_shown("gnome-act", [](auto& w) {
        return w["x"] == 50 && w["y"] == 70;
    }));
    EXPECT_EQ(gnome_desktop.change({below, DESKTOP_RAISE}), DESKTOP_DONE);
    // Read after the raise has returned, so the other window is compared with the order as it is
    // now. The lowering below takes a new reading for the same reason.
    long under = shown("gnome-act")["stacking"];
    EXPECT_TRUE(eventually_shown("gnome-below", [under](auto& w) { return w["stacking"] > under; }));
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
    // The window has to leave the maximized state first, since the check after the move expects
    // "maximized" to be false as well as the new position.
    EXPECT_EQ(gnome_desktop.change({h, DESKTOP_RESTORE | DESKTOP_SHOW}), DESKTOP_DONE);
    EXPECT_EQ(gnome_desktop.change({h, DESKTOP_MOVE | DESKTOP_SIZE, 20, 40, 640, 420}),
              DESKTOP_DONE);
    // A terminal may round its width to whole character cells, so 609 to 671 passes for the
    // requested 640. The position must match exactly.
    EXPECT_TRUE(eventually_shown("Wayland Terminal", [](auto& w) {
        return w["maximized"] == false && w["x"] == 20 && w["y"] == 40 &&
               std::abs(static_cast<int>(w["width"]) - 640) < 32;
    }));
    EXPECT_EQ(gnome_desktop.activate(h), DESKTOP_DONE);
    EXPECT_TRUE(eventually_shown("Wayland Terminal", [](auto& w) { return w["active"] == true; }));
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
    // One reading without polling is enough, as refused requests are expected to leave the window
    // as it was.
    nlohmann::json w = shown("gnome-refuse");
    EXPECT_EQ(w["skipTaskbar"], false);
    EXPECT_EQ(w["minimized"], false);
    // A handle with the Wayland bit but no window behind it must be told apart from an action the
    // desktop lacks.
    EXPECT_EQ(gnome_desktop.activate(DESKTOP_WAYLAND_HANDLE | 0x7654321), DESKTOP_NO_WINDOW);
}

TEST_F(GnomeTest, TheToolListsAndActsByHandle) {
    pid_t zen = zenity("gnome-tool");
    std::string tool = std::string(TASKHERD_BINARY);
    std::istringstream listing(session->run(tool + " /V"));
    std::string handle;
    for (std::string line; std::getline(listing, line);) {
        if (!line.ends_with(" gnome-tool")) continue;
        // The handle fills the first 10 characters and the hexadecimal pid runs from column 11 to
        // the next space: "1a2b" there would be pid 6699.
        handle = line.substr(0, 10);
        EXPECT_EQ(std::stoul(line.substr(11, line.find(' ', 11) - 11), nullptr, 16),
                  static_cast<unsigned long>(zen));
    }
    ASSERT_FALSE(handle.empty());
    // Error output is merged in, so the exact match also proves that the command printed nothing.
    EXPECT_EQ(session->run(tool + " /MIN /HW:" + handle + " 2>&1; echo rc=$?"), "rc=0\n");
    EXPECT_TRUE(eventually_shown("gnome-tool", [](auto& w) { return w["minimized"] == true; }));
    std::string off = session->run(tool + " /T:OFF /HW:" + handle + " 2>&1; echo rc=$?");
    EXPECT_EQ(off, "error: the desktop (gnome) has no means for this action.\r\nrc=50\n");
    EXPECT_EQ(shown("gnome-tool")["skipTaskbar"], false);
}

TEST_F(GnomeTest, TheChosenDesktopIsTheOneUsed) {
    zenity("gnome-chosen");
    std::string tool = std::string(TASKHERD_BINARY) + " /V 2>&1; echo rc=$?";
    std::string gnome = session->run("TASKHERD_DESKTOP=gnome " + tool);
    EXPECT_NE(gnome.find(" gnome-chosen\n"), std::string::npos) << gnome;
    // Naming a desktop that is not running must fail, not fall back to the GNOME session that is
    // there.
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
    // Opening a FIFO blocks until the other end is opened too, so the script waits at `read` until
    // the test writes.
    mkfifo(go.c_str(), 0600);
    std::string shell = session->dir + "/minimize.sh";
    // The temporary stream closes at the end of the statement, so the script is complete before it
    // is run. The final sleep keeps the terminal open after the command, leaving a window to
    // inspect.
    std::ofstream(shell) << "#!/bin/sh\nread line <" << go << "\n"
                         << TASKHERD_BINARY << " /MIN\nexec sleep 600\n";
    chmod(shell.c_str(), 0700);
    client({"weston-terminal"}, {{"SHELL", shell}});
    ASSERT_TRUE(eventually_shown("Wayland Terminal", [](auto& w) { return w["width"] > 0; }));
    std::ofstream(go) << "go" << std::endl;
    EXPECT_TRUE(eventually_shown("Wayland Terminal", [](auto& w) { return w["minimized"] == true; }));
    std::string listing = session->run(std::string(TASKHERD_BINARY) + " /V");
    EXPECT_NE(listing.find(" OS/2 win Wayland Terminal\n"), std::string::npos) << listing;
}

TEST(GnomeWithoutExtensionTest, SaysInOneLineHowToEnableIt) {
    REQUIRE_PROGRAMS("gnome-shell", "dbus-daemon", "gsettings");
    ShellSession s;
    std::string error;
    ASSERT_TRUE(s.start_gnome("", &error)) << error;
    // The order of the redirections matters: stderr goes to the captured output first, then stdout
    // alone is discarded, leaving the warning and the exit code.
    std::string out = s.run(std::string("XDG_CURRENT_DESKTOP=GNOME ") + TASKHERD_BINARY +
                            " /V 2>&1 >/dev/null; echo \"rc=$?\"");
    EXPECT_NE(out.find("warning: GNOME Shell shows its windows only through the extension "
                       "taskherd-windows@taskherd: enable it with \"gnome-extensions enable "
                       "taskherd-windows@taskherd\" and log in again.\r\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("rc=0"), std::string::npos) << out;
}

}  // namespace
