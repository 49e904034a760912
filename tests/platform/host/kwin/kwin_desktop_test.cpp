// The KWin desktop against a private kwin_wayland --virtual and real
// clients, each result checked by a KWin script of the test's own.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "shell_fixture.h"

namespace {

const DesktopInterface& kwin_desktop = taskherd::kwin::desktop_interface;

constexpr const char* kAll =
    "var all = workspace.windowList ? workspace.windowList() : workspace.clientList();";

constexpr const char* kFind = R"js(
function find(title) {
    var all = workspace.windowList ? workspace.windowList() : workspace.clientList();
    for (var i = 0; i < all.length; ++i) if (all[i].caption === title) return all[i];
    return null;
}
)js";

class KWinTest : public ShellDesktopTest<KWinTest> {
public:
    static constexpr const char* compositor = "kwin_wayland";
    static bool start(ShellSession& s, std::string* error) { return s.start_kwin(false, error); }
    static const DesktopInterface& desktop() { return kwin_desktop; }

protected:
    void SetUp() override {
        REQUIRE_PROGRAMS("busctl");
        ShellDesktopTest::SetUp();
    }

    // A zenity window titled `title`, once KWin lists it; its pid.
    pid_t zenity(const std::string& title) {
        pid_t p = client({"zenity", "--info", "--text", "x", "--title", title},
                         {{"GDK_BACKEND", "wayland"}});
        EXPECT_TRUE(eventually([&] { return check(title, "w !== null") == "true"; }, 10000));
        return p;
    }
    // `expression` about the window `w` titled `title`, as the test's own
    // script reads it.
    std::string check(const std::string& title, const std::string& expression) {
        return session->kwin_eval(std::string(kFind) + "var w = find(\"" + title +
                                  "\"); report(JSON.stringify(" + expression + "));");
    }
    bool eventually_checks(const std::string& title, const std::string& expression) {
        return eventually([&] { return check(title, expression) == "true"; }, 4000);
    }
};

TEST_F(KWinTest, ListsEachWindowWithItsPidGeometryAndAStableHandle) {
    pid_t zen = zenity("kwin-list");
    std::vector<DesktopWindow> first, second;
    ASSERT_TRUE(kwin_desktop.list(&first));
    const DesktopWindow* w = nullptr;
    for (const DesktopWindow& d : first) w = d.title == "kwin-list" ? &d : w;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->pid, static_cast<PID>(zen));
    EXPECT_NE(w->handle & DESKTOP_WAYLAND_HANDLE, 0u);
    EXPECT_TRUE(w->inTaskList);
    nlohmann::json g =
        nlohmann::json::parse(check("kwin-list",
                                    "[w.frameGeometry.x, w.frameGeometry.y, w.frameGeometry.width, "
                                    "w.frameGeometry.height]"));
    EXPECT_EQ(g, nlohmann::json({w->left, w->top, w->width, w->height}));
    // Another connection, as the next command makes, sees the same handle.
    kwin_desktop.disconnect();
    ASSERT_TRUE(kwin_desktop.connect());
    EXPECT_EQ(handle_of("kwin-list"), w->handle);
}

struct ActionCase {
    const char* name;
    unsigned changes;
    LONG left, top, width, height;
    const char* holds;  // what the test's script must read afterwards
};

class KWinActionTest : public KWinTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(KWinActionTest, CarriesOutTheChange) {
    const ActionCase& c = GetParam();
    std::string title = std::string("kwin-") + c.name;
    zenity(title + "-below");
    zenity(title);
    ULONG h = handle_of(title);
    ASSERT_NE(h, 0u);
    // Start from a window that is neither minimized nor on top.
    ASSERT_EQ(kwin_desktop.change({handle_of(title + "-below"), DESKTOP_RAISE}), DESKTOP_DONE);
    DesktopRequest r{h, c.changes, c.left, c.top, c.width, c.height};
    EXPECT_EQ(kwin_desktop.change(r), DESKTOP_DONE);
    EXPECT_TRUE(eventually_checks(title, c.holds)) << check(title, "w.frameGeometry");
}

// zenity's info window keeps its own size, so sizes are asked of the
// resizable weston-terminal in a test of its own.
INSTANTIATE_TEST_SUITE_P(
    Changes, KWinActionTest,
    ::testing::Values(ActionCase{"minimize", DESKTOP_MINIMIZE, 0, 0, 0, 0, "w.minimized"},
                      ActionCase{"move", DESKTOP_MOVE, 40, 60, 0, 0,
                                 "w.frameGeometry.x === 40 && w.frameGeometry.y === 60"},
                      ActionCase{"raise", DESKTOP_RAISE, 0, 0, 0, 0,
                                 "w.stackingOrder > find(\"kwin-raise-below\").stackingOrder"},
                      ActionCase{"lower", DESKTOP_LOWER, 0, 0, 0, 0,
                                 "w.stackingOrder < find(\"kwin-lower-below\").stackingOrder"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KWinTest, MinimizedWindowIsRestored) {
    zenity("kwin-restore");
    ULONG h = handle_of("kwin-restore");
    ASSERT_EQ(kwin_desktop.change({h, DESKTOP_MINIMIZE}), DESKTOP_DONE);
    ASSERT_TRUE(eventually_checks("kwin-restore", "w.minimized"));
    EXPECT_EQ(kwin_desktop.change({h, DESKTOP_RESTORE | DESKTOP_SHOW}), DESKTOP_DONE);
    EXPECT_TRUE(eventually_checks("kwin-restore", "!w.minimized"));
}

TEST_F(KWinTest, TerminalIsMaximizedSizedAndRestored) {
    client({"weston-terminal"});
    ASSERT_TRUE(eventually([&] { return handle_of("Wayland Terminal") != 0; }, 10000));
    ULONG h = handle_of("Wayland Terminal");
    // Maximizing a minimized window shows it maximized.
    ASSERT_EQ(kwin_desktop.change({h, DESKTOP_MINIMIZE}), DESKTOP_DONE);
    EXPECT_EQ(kwin_desktop.change({h, DESKTOP_MAXIMIZE | DESKTOP_SHOW}), DESKTOP_DONE);
    EXPECT_TRUE(
        eventually_checks("Wayland Terminal", "!w.minimized && w.frameGeometry.width === 1280"));
    DesktopWindow now;
    ASSERT_EQ(kwin_desktop.query(h, &now), DESKTOP_DONE);
    EXPECT_TRUE(now.maximized);
    EXPECT_EQ(kwin_desktop.change({h, DESKTOP_RESTORE | DESKTOP_SHOW}), DESKTOP_DONE);
    EXPECT_TRUE(eventually_checks("Wayland Terminal", "w.frameGeometry.width < 1280"));
    EXPECT_EQ(kwin_desktop.change({h, DESKTOP_MOVE | DESKTOP_SIZE, 10, 20, 600, 400}),
              DESKTOP_DONE);
    EXPECT_TRUE(eventually_checks("Wayland Terminal",
                                  "w.frameGeometry.x === 10 && w.frameGeometry.y === 20 && "
                                  "Math.abs(w.frameGeometry.width - 600) < 32"));
}

TEST_F(KWinTest, ActivatesAndSetsTheTaskBarFlag) {
    zenity("kwin-focus");
    zenity("kwin-other");
    ULONG h = handle_of("kwin-focus");
    EXPECT_EQ(kwin_desktop.activate(h), DESKTOP_DONE);
    EXPECT_TRUE(eventually_checks("kwin-focus", "w.active"));
    EXPECT_EQ(kwin_desktop.set_task_list(h, false), DESKTOP_DONE);
    EXPECT_TRUE(eventually_checks("kwin-focus", "w.skipTaskbar"));
    DesktopWindow now;
    ASSERT_EQ(kwin_desktop.query(h, &now), DESKTOP_DONE);
    EXPECT_FALSE(now.inTaskList);
    EXPECT_EQ(kwin_desktop.set_task_list(h, true), DESKTOP_DONE);
    EXPECT_TRUE(eventually_checks("kwin-focus", "!w.skipTaskbar"));
}

// The keywords of today's desktops: the application names, the active
// window, keep-above, full screen and a move to another virtual desktop.
TEST_F(KWinTest, AppsFocusWorkspaceFullscreenAndAbove) {
    client({"weston-terminal"});
    ASSERT_TRUE(eventually([&] { return handle_of("Wayland Terminal") != 0; }, 10000));
    ULONG h = handle_of("Wayland Terminal");
    std::vector<std::string> apps;
    ASSERT_EQ(kwin_desktop.app_names(h, &apps), DESKTOP_DONE);
    ASSERT_FALSE(apps.empty());
    EXPECT_EQ(check("Wayland Terminal", "w.resourceClass.toString()"), "\"" + apps[0] + "\"");

    ASSERT_EQ(kwin_desktop.activate(h), DESKTOP_DONE);
    DesktopState s;
    ASSERT_EQ(kwin_desktop.query_state(h, &s), DESKTOP_DONE);
    EXPECT_TRUE(s.focused);
    EXPECT_EQ(s.workspace, 1);

    // A window on a desktop not shown draws nothing, and a Wayland client
    // takes the end of full screen only once it draws: the states come first.
    ASSERT_EQ(kwin_desktop.set_state(h, WST_FULLSCREEN, 1), DESKTOP_DONE);
    EXPECT_TRUE(eventually_checks("Wayland Terminal", "w.fullScreen"));
    ASSERT_EQ(kwin_desktop.set_state(h, WST_FULLSCREEN, 0), DESKTOP_DONE);
    EXPECT_TRUE(eventually_checks("Wayland Terminal", "!w.fullScreen"));
    ASSERT_EQ(kwin_desktop.set_state(h, WST_ABOVE, 1), DESKTOP_DONE);
    EXPECT_TRUE(eventually_checks("Wayland Terminal", "w.keepAbove"));
    // KWin 5 counts its desktops, KWin 6 keeps them as objects.
    session->kwin_eval(
        "if (typeof workspace.desktops === 'number') workspace.desktops = 2;"
        "else workspace.createDesktop(1, 'two'); report('1');");
    EXPECT_EQ(kwin_desktop.set_state(h, WST_WORKSPACE, 3), DESKTOP_NO_WORKSPACE);
    ASSERT_EQ(kwin_desktop.set_state(h, WST_WORKSPACE, 2), DESKTOP_DONE);
    EXPECT_TRUE(eventually_checks("Wayland Terminal",
                                  "w.desktops === undefined ? w.desktop === 2 : "
                                  "w.desktops[0] === workspace.desktops[1]"));
    ASSERT_EQ(kwin_desktop.query_state(h, &s), DESKTOP_DONE);
    EXPECT_TRUE(s.above);
    EXPECT_EQ(s.workspace, 2);
}

TEST_F(KWinTest, CloseEndsTheClient) {
    pid_t zen = zenity("kwin-close");
    EXPECT_EQ(kwin_desktop.close(handle_of("kwin-close")), DESKTOP_DONE);
    EXPECT_TRUE(eventually([&] { return session->exited(zen); }, 4000));
}

TEST_F(KWinTest, HidingAndUnknownWindowsAreRefused) {
    zenity("kwin-hide");
    ULONG h = handle_of("kwin-hide");
    EXPECT_EQ(kwin_desktop.change({h, DESKTOP_HIDE}), DESKTOP_UNSUPPORTED);
    EXPECT_TRUE(eventually_checks("kwin-hide", "!w.minimized && !w.hidden"));
    ULONG gone = DESKTOP_WAYLAND_HANDLE | 0x1234567;
    EXPECT_EQ(kwin_desktop.change({gone, DESKTOP_MINIMIZE}), DESKTOP_NO_WINDOW);
    EXPECT_EQ(kwin_desktop.activate(gone), DESKTOP_NO_WINDOW);
    EXPECT_EQ(kwin_desktop.close(gone), DESKTOP_NO_WINDOW);
    EXPECT_EQ(kwin_desktop.query(gone, nullptr), DESKTOP_NO_WINDOW);
}

// The /V row of the window `title`: its handle and pid; false when none.
bool verbose_row(const std::string& listing, const std::string& title, std::string* handle,
                 unsigned long* pid) {
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        if (line.size() > title.size() && line.ends_with(" " + title)) {
            *handle = line.substr(0, 10);
            *pid = std::stoul(line.substr(11, line.find(' ', 11) - 11), nullptr, 16);
            return true;
        }
    }
    return false;
}

TEST_F(KWinTest, TheToolListsAndActsByHandle) {
    pid_t zen = zenity("kwin-tool");
    std::string tool = std::string(TASKHERD_BINARY);
    std::string handle;
    unsigned long pid = 0;
    ASSERT_TRUE(verbose_row(session->run(tool + " /V"), "kwin-tool", &handle, &pid));
    EXPECT_EQ(pid, static_cast<unsigned long>(zen));
    EXPECT_EQ(session->run(tool + " /MIN /HW:" + handle + " 2>&1; echo rc=$?"), "rc=0\n");
    EXPECT_TRUE(eventually_checks("kwin-tool", "w.minimized"));
    EXPECT_EQ(session->run(tool + " /R /HW:" + handle + " 2>&1; echo rc=$?"), "rc=0\n");
    EXPECT_TRUE(eventually_checks("kwin-tool", "!w.minimized"));
    std::string hide = session->run(tool + " /HIDE /HW:" + handle + " 2>&1; echo rc=$?");
    EXPECT_EQ(hide, "error: the desktop (kwin) has no means for this action.\r\nrc=50\n");
}

// What KWin's scripting is asked, read by dbus-monitor: a command runs one
// script for the list and one per change, whose answer carries the state
// read back; a refused action runs none beyond the list.
TEST_F(KWinTest, ACommandRunsOneScriptForTheListAndOnePerChange) {
    REQUIRE_PROGRAMS("dbus-monitor", "gdbus");
    zenity("kwin-calls");
    log_calls("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting");
    const std::vector<std::string> oneScript = {"loadScript", "unloadScript"};
    std::vector<std::string> twoScripts = oneScript;
    twoScripts.insert(twoScripts.end(), oneScript.begin(), oneScript.end());
    std::string tool = std::string(TASKHERD_BINARY) + " ";
    EXPECT_EQ(session->run(tool + "/MIN kwin-calls 2>&1; echo rc=$?"), "rc=0\n");
    EXPECT_EQ(asked_until("MarkMinimized"), twoScripts);
    EXPECT_TRUE(eventually_checks("kwin-calls", "w.minimized"));
    asked_until("MarkChecked");
    session->run(tool + "/HIDE kwin-calls");
    EXPECT_EQ(asked_until("MarkRefused"), oneScript);
    EXPECT_EQ(session->run(tool + "/R kwin-calls 2>&1; echo rc=$?"), "rc=0\n");
    EXPECT_EQ(asked_until("MarkRestored"), twoScripts);
    EXPECT_TRUE(eventually_checks("kwin-calls", "!w.minimized"));
}

TEST_F(KWinTest, TheChosenDesktopIsTheOneUsed) {
    zenity("kwin-chosen");
    std::string tool = std::string(TASKHERD_BINARY) + " /V 2>&1; echo rc=$?";
    std::string kwin = session->run("TASKHERD_DESKTOP=kwin " + tool);
    EXPECT_NE(kwin.find(" kwin-chosen\n"), std::string::npos) << kwin;
    EXPECT_EQ(session->run("TASKHERD_DESKTOP=gnome " + tool),
              "error: no desktop found; looked for: gnome.\r\n"
              "error: Presentation Manager  not available\r\nrc=1\n");
}

// A compositor nested in KWin's session (here weston, beside it) sees KWin's
// bus name: the tool acts on neither, and says why in one line.
TEST_F(KWinTest, KWinsBusNameIsNotTheDesktopOfAnotherDisplay) {
    REQUIRE_PROGRAMS("weston", "wayland-info");
    zenity("kwin-outer");
    expect_refused_beside_weston("/C /A /X:.");
    EXPECT_EQ(check("kwin-outer", "w !== null"), "true");
}

// Under load KWin has been seen to undo, a moment later, a minimize that a
// new terminal asked for itself, so the outcome checked is the tool's exit
// code, given once KWin's own state showed the window minimized.
TEST_F(KWinTest, MinimizeTypedInATerminalMinimizesThatTerminal) {
    // weston-terminal runs $SHELL: here a script that types the command
    // once the test has seen the terminal's window up.
    std::string go = session->dir + "/go", rc = session->dir + "/rc";
    mkfifo(go.c_str(), 0600);
    std::string shell = session->dir + "/minimize.sh";
    std::ofstream(shell) << "#!/bin/sh\nread line <" << go << "\n"
                         << TASKHERD_BINARY << " /MIN\necho $? >" << rc << "\nexec sleep 600\n";
    chmod(shell.c_str(), 0700);
    client({"weston-terminal"}, {{"SHELL", shell}});
    ASSERT_TRUE(eventually_checks("Wayland Terminal", "w !== null && w.active"));
    std::ofstream(go) << "go" << std::endl;
    EXPECT_TRUE(eventually([&] { return session->run("cat " + rc) == "0\n"; }, 10000))
        << session->run("cat " + rc);
    std::string listing = session->run(std::string(TASKHERD_BINARY) + " /V");
    EXPECT_NE(listing.find(" OS/2 win Wayland Terminal\n"), std::string::npos) << listing;
}

TEST(KWinMixedTest, ListsTheXtermByItsXIdBesideAWaylandClient) {
    REQUIRE_PROGRAMS("kwin_wayland", "Xwayland", "xterm", "xwininfo", "weston-terminal");
    ShellSession s;
    std::string error;
    ASSERT_TRUE(s.start_kwin(true, &error)) << error;
    s.spawn({"xterm", "-title", "mixed-xterm"});
    s.spawn({"weston-terminal"});
    s.enter();
    ASSERT_TRUE(kwin_desktop.connect());
    std::vector<DesktopWindow> list;
    const DesktopWindow* xterm = nullptr;
    const DesktopWindow* wayland = nullptr;
    ASSERT_TRUE(eventually(
        [&] {
            xterm = wayland = nullptr;
            if (!kwin_desktop.list(&list)) return false;
            for (const DesktopWindow& w : list) {
                if (w.title == "mixed-xterm") xterm = &w;
                if (w.title == "Wayland Terminal") wayland = &w;
            }
            return xterm != nullptr && wayland != nullptr;
        },
        15000));
    std::string info = s.run("xwininfo -name mixed-xterm");
    std::size_t at = info.find("Window id: ");
    ASSERT_NE(at, std::string::npos) << info;
    // KWin 6 tells scripts no X id: the X window keeps a handle of KWin's
    // own, and is listed once all the same.
    std::string xid = s.kwin_eval(
        "var all = workspace.windowList ? workspace.windowList() : workspace.clientList();"
        "var x = all.filter(function (w) { return w.caption === 'mixed-xterm'; })[0];"
        "report(x.windowId !== undefined);");
    if (xid == "true") {
        EXPECT_EQ(xterm->handle, std::stoul(info.substr(at + 11), nullptr, 16));
        EXPECT_EQ(xterm->handle & DESKTOP_WAYLAND_HANDLE, 0u);
    } else {
        EXPECT_EQ(xid, "false");
        EXPECT_NE(xterm->handle & DESKTOP_WAYLAND_HANDLE, 0u);
        std::string listing = s.run(std::string(TASKHERD_BINARY) + " /V");
        std::size_t first = listing.find(" mixed-xterm\n");
        EXPECT_NE(first, std::string::npos) << listing;
        EXPECT_EQ(listing.find(" mixed-xterm\n", first + 1), std::string::npos) << listing;
    }
    EXPECT_NE(wayland->handle & DESKTOP_WAYLAND_HANDLE, 0u);
    EXPECT_NE(xterm->pid, 0u);
    kwin_desktop.disconnect();
}

}  // namespace

// KWin with Xwayland and X clients, each result read back through KWin's own
// script and window information.
class KWinXwaylandTest : public ShellDesktopTest<KWinXwaylandTest> {
public:
    static constexpr const char* compositor = "kwin_wayland";
    static bool start(ShellSession& s, std::string* error) { return s.start_kwin(true, error); }
    static const DesktopInterface& desktop() { return kwin_desktop; }

protected:
    void SetUp() override {
        REQUIRE_PROGRAMS("busctl", "Xwayland", "xterm");
        ShellDesktopTest::SetUp();
    }
    // An xterm titled `title`, once KWin lists `listed`; its pid.
    pid_t xterm(const std::string& title, const std::string& listed) {
        pid_t p = client({"xterm", "-title", title});
        EXPECT_TRUE(eventually([&] { return eval(listed, "w !== null") == "true"; }, 15000))
            << listed;
        return p;
    }
    // `expression` about the window `w` whose caption is `caption`.
    std::string eval(const std::string& caption, const std::string& expression) {
        return session->kwin_eval(std::string(kFind) + "var w = find(\"" + caption +
                                  "\"); report(JSON.stringify(" + expression + "));");
    }
    // KWin's window information of `caption`: "maximizeHorizontal" and
    // "maximizeVertical" as busctl prints them.
    std::string maximize_of(const std::string& caption) {
        std::string id = eval(caption, "w.internalId.toString()");
        std::string info = session->run(
            "busctl --user call org.kde.KWin /KWin org.kde.KWin "
            "getWindowInfo s " +
            id);
        std::string out;
        for (const char* key : {"\"maximizeHorizontal\" i ", "\"maximizeVertical\" i "}) {
            std::size_t at = info.find(key);
            out += at == std::string::npos ? "?" : info.substr(at + std::strlen(key), 1);
        }
        return out;
    }
    std::string tool(const std::string& args) {
        return session->run("LANG=C TASKHERD_LANGUAGE=eng " + std::string(TASKHERD_BINARY) + " " +
                            args + " 2>&1; echo rc=$?");
    }
};

// xterm keeps to its character cells, so on KWin 5 a maximized one is a few
// pixels short of the screen (KWin 6 fills it): maximized all the same, as
// KWin says.
TEST_F(KWinXwaylandTest, AnXtermIsMaximizedAndRestoredByKWinsOwnState) {
    xterm("kwin-max", "kwin-max");
    EXPECT_EQ(tool("/MAX kwin-max"), "rc=0\n");
    EXPECT_EQ(maximize_of("kwin-max"), "21");
    EXPECT_EQ(eval("kwin-max", "w.frameGeometry.width <= 1280 && w.frameGeometry.width > 1200"),
              "true");
    EXPECT_EQ(tool("/R kwin-max"), "rc=0\n");
    EXPECT_TRUE(eventually([&] { return maximize_of("kwin-max") == "00"; }, 4000))
        << maximize_of("kwin-max");
}

// A window sized to the screen is not maximized: restoring and raising it
// are done at once, not waited for in vain.
TEST_F(KWinXwaylandTest, AWindowSizedToTheScreenIsNotMaximized) {
    client({"weston-terminal"});
    ASSERT_TRUE(
        eventually([&] { return eval("Wayland Terminal", "w !== null") == "true"; }, 10000));
    EXPECT_EQ(tool("/POs:0,0,1280,800 \"Wayland Terminal\""), "rc=0\n");
    EXPECT_EQ(eval("Wayland Terminal", "w.frameGeometry.width > 1248"), "true");
    EXPECT_EQ(maximize_of("Wayland Terminal"), "00");
    EXPECT_EQ(tool("/R \"Wayland Terminal\""), "rc=0\n");
    EXPECT_EQ(tool("/F \"Wayland Terminal\""), "rc=0\n");
    EXPECT_EQ(maximize_of("Wayland Terminal"), "00");
}

// X windows become active only once their client answers: /F and /B act on
// the window named, as the stacking order shows.
TEST_F(KWinXwaylandTest, ForegroundAndBackgroundMoveTheNamedXWindow) {
    xterm("kwin-first", "kwin-first");
    xterm("kwin-second", "kwin-second");
    const std::string above = "w.stackingOrder > find(\"kwin-second\").stackingOrder";
    ASSERT_EQ(eval("kwin-first", above), "false");
    EXPECT_EQ(tool("/F kwin-first"), "rc=0\n");
    EXPECT_EQ(eval("kwin-first", above), "true");
    EXPECT_EQ(tool("/B kwin-first"), "rc=0\n");
    EXPECT_EQ(eval("kwin-first", above), "false");
    EXPECT_EQ(tool("/F kwin-second"), "rc=0\n");
    EXPECT_EQ(tool("/B kwin-second"), "rc=0\n");
    EXPECT_EQ(eval("kwin-first", above), "true");
}

// KWin 5 captions the second of two windows titled alike "title <2>" (KWin 6
// keeps that to the decoration): both are found by their own title.
TEST_F(KWinXwaylandTest, WindowsOfTheSameTitleAreFoundByIt) {
    const std::string twins = std::string(kAll) +
                              "report(JSON.stringify(all.filter(function (w) {"
                              "    return /^kwin-twin( <2>\u200e)?$/.test(w.caption);"
                              "}).map(function (w) { return w.minimized; })));";
    client({"xterm", "-title", "kwin-twin"});
    client({"xterm", "-title", "kwin-twin"});
    ASSERT_TRUE(eventually([&] { return session->kwin_eval(twins) == "[false,false]"; }, 15000))
        << session->kwin_eval(twins);
    EXPECT_EQ(tool("/MIN /A kwin-twin"), "rc=0\n");
    EXPECT_EQ(session->kwin_eval(twins), "[true,true]");
    std::string listing = tool("/L");
    EXPECT_EQ(listing.find("<2>"), std::string::npos) << listing;
}
