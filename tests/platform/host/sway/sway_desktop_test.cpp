// The sway desktop against a private headless sway and real clients, every
// result read back with swaymsg.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "wayland_fixture.h"

namespace {

using nlohmann::json;

// The handle expected for a Wayland view: sway's container id with the top bit set, so id 5 gives
// 0x80000005. An X view would not fit here, as its handle is its X window id.
ULONG handle_of(const json& view) { return 0x80000000u | view["id"].get<ULONG>(); }

// sway runs before the test body starts. Tests that call the backend directly start their clients
// and wait for the views first, then call initialize(); those that go through tool() leave that
// call out.
class SwayDesktop : public WaylandTest {
protected:
    void SetUp() override { start_sway(true); }
};

TEST_F(SwayDesktop, ListsEveryViewWithHandlePidAndSessionType) {
    REQUIRE_PROGRAMS("zenity");
    pid_t foot = start_foot(w, "alpha");
    // GDK_BACKEND makes the dialog a Wayland client even if an X display is at hand, so that
    // handle_of() gives the right handle for it. NO_AT_BRIDGE keeps GTK from looking for the
    // accessibility bus.
    pid_t zenity = w.spawn({"zenity", "--info", "--title", "beta", "--text", "beta"},
                           {{"GDK_BACKEND", "wayland"}, {"NO_AT_BRIDGE", "1"}});
    json terminal = w.wait_view(foot);
    json dialog = w.wait_view(zenity);
    ASSERT_FALSE(terminal.is_null());
    ASSERT_FALSE(dialog.is_null());
    initialize();
    SWENTRY t, d;
    ASSERT_TRUE(entry("alpha", &t));
    ASSERT_TRUE(entry("beta", &d));
    EXPECT_EQ(t.swctl.hwnd, handle_of(terminal));
    EXPECT_EQ(t.hswitch, handle_of(terminal));
    // A terminal's entry is a text-mode session and keeps the terminal's pid.
    EXPECT_EQ(t.swctl.idProcess, static_cast<PID>(foot));
    EXPECT_EQ(t.swctl.bProgType, PROG_WINDOWABLEVIO);
    EXPECT_EQ(d.swctl.hwnd, handle_of(dialog));
    EXPECT_EQ(d.swctl.idProcess, static_cast<PID>(zenity));
    EXPECT_EQ(d.swctl.bProgType, PROG_PM);
    EXPECT_EQ(d.swctl.uchVisibility, SWL_VISIBLE);
}

TEST_F(SwayDesktop, QueryGivesTheFrameInPmCoordinates) {
    pid_t foot = start_foot(w, "alpha");
    ASSERT_FALSE(w.wait_view(foot).is_null());
    std::system(("SWAYSOCK=" + w.swaySock + " swaymsg '[app_id=alpha] floating enable, " +
                 "resize set 400 px 300 px, move position 50 px 60 px' >/dev/null")
                    .c_str());
    json v;
    ASSERT_TRUE(eventually([&] {
        v = w.view_of(foot);
        return v["rect"]["x"] == 50;
    }));
    initialize();
    SWP swp{};
    ASSERT_TRUE(api.winQueryWindowPos(handle_of(v), &swp));
    LONG screen = w.tree()["rect"]["height"].get<LONG>();
    LONG title = v["deco_rect"]["height"].get<LONG>();
    EXPECT_EQ(swp.x, 50);
    EXPECT_EQ(swp.cx, v["rect"]["width"].get<LONG>());
    EXPECT_EQ(swp.cy, v["rect"]["height"].get<LONG>() + title);
    EXPECT_EQ(swp.y, screen - (60 + swp.cy));
    EXPECT_EQ(swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_HIDE), 0u);
}

struct ActionCase {
    const char* name;
    const char* before;  // a sway command that sets the window up, or ""
    ULONG fl;
    // Judges the view as sway reports it after the call; the screen height is there for cases that
    // must turn a y coordinate over.
    std::function<bool(const json& view, LONG screenHeight)> holds;
};

// The fixture already brings in ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class SwayActions : public SwayDesktop, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(SwayActions, ChangeShowsInSwaysTree) {
    const ActionCase& c = GetParam();
    pid_t foot = start_foot(w, "alpha");
    json v = w.wait_view(foot);
    ASSERT_FALSE(v.is_null());
    if (*c.before != '\0') {
        std::system(
            ("SWAYSOCK=" + w.swaySock + " swaymsg '[app_id=alpha] " + c.before + "' >/dev/null")
                .c_str());
    }
    initialize();
    EXPECT_TRUE(api.winSetWindowPos(handle_of(v), 0, 100, 100, 400, 300, c.fl));
    LONG screen = w.tree()["rect"]["height"].get<LONG>();
    json now = w.view_of(foot);
    EXPECT_TRUE(c.holds(now, screen)) << now.dump();
}

// sway's own terms stand in for the PM states: fullscreen for maximized, the scratchpad workspace
// for hidden. A window shown again is expected back on workspace "1".
INSTANTIATE_TEST_SUITE_P(
    Table, SwayActions,
    ::testing::Values(
        ActionCase{"MaximizeIsFullscreen", "", SWP_MAXIMIZE | SWP_SHOW,
                   [](const json& v, LONG) { return v["fullscreen_mode"] == 1; }},
        ActionCase{"RestoreLeavesFullscreen", "fullscreen enable", SWP_RESTORE | SWP_SHOW,
                   [](const json& v, LONG) { return v["fullscreen_mode"] == 0; }},
        ActionCase{"HideStowsInTheScratchpad", "", SWP_HIDE,
                   [](const json& v, LONG) { return v["workspace"] == "__i3_scratch"; }},
        ActionCase{"ShowBringsItBack", "move scratchpad", SWP_SHOW,
                   [](const json& v, LONG) { return v["workspace"] == "1"; }},
        ActionCase{"MoveAndSizePlaceTheFrame", "", SWP_MOVE | SWP_SIZE,
                   [](const json& v, LONG screen) {
                       // With a title bar of 20 on a screen 720 high, the frame's top is 720 -
                       // (100 + 300) = 320, so the rect starts at y 340 and is 280 high. The view
                       // must also have become floating, since a tiled one gets its place from the
                       // layout.
                       LONG title = v["deco_rect"]["height"].get<LONG>();
                       return v["type"] == "floating_con" && v["rect"]["x"] == 100 &&
                              v["rect"]["y"].get<LONG>() - title == screen - (100 + 300) &&
                              v["rect"]["width"] == 400 &&
                              v["rect"]["height"].get<LONG>() + title == 300;
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SwayDesktop, FocusGoesToTheWindow) {
    pid_t first = start_foot(w, "alpha");
    ASSERT_FALSE(w.wait_view(first).is_null());
    pid_t second = start_foot(w, "beta");
    // The second window must hold the focus first; otherwise the first could have it already and
    // the check at the end would prove nothing.
    ASSERT_TRUE(eventually([&] { return w.focused(second); }));
    initialize();
    EXPECT_TRUE(api.winFocusChange(HWND_DESKTOP, handle_of(w.view_of(first)), 0));
    EXPECT_TRUE(w.focused(first));
}

TEST_F(SwayDesktop, CloseAsksTheClientToEnd) {
    pid_t foot = start_foot(w, "alpha");
    json v = w.wait_view(foot);
    ASSERT_FALSE(v.is_null());
    initialize();
    EXPECT_TRUE(api.winPostMsg(handle_of(v), WM_SYSCOMMAND, SC_CLOSE, 0));
    // The client ends in its own time after the request, hence the polling. foot is a child of
    // this process, so waitpid returns its pid once it has ended and 0 until then.
    EXPECT_TRUE(eventually([foot] { return waitpid(foot, nullptr, WNOHANG) == foot; }));
}

// sway has no minimized state, no stacking order and no task bar: each such
// call fails with its own error and one line, and the window stays as it was.
TEST_F(SwayDesktop, WhatSwayCannotDoIsSaidNotFaked) {
    pid_t foot = start_foot(w, "alpha");
    json v = w.wait_view(foot);
    ASSERT_FALSE(v.is_null());
    initialize();
    ULONG h = handle_of(v);
    const std::string line = "error: the desktop (sway) has no means for this action.\r\n";
    struct Refused {
        const char* name;
        std::function<bool()> call;
    };
    SWCNTRL off{};
    off.uchVisibility = SWL_INVISIBLE;
    const Refused refused[] = {
        {"minimize", [&] { return api.winSetWindowPos(h, 0, 0, 0, 0, 0, SWP_MINIMIZE) != 0; }},
        {"raise", [&] { return api.winSetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER) != 0; }},
        {"lower", [&] { return api.winSetWindowPos(h, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER) != 0; }},
        {"task list", [&] { return api.winChangeSwitchEntry(h, &off) == 0; }},
    };
    // The line comes once per command, as under /All.
    std::string said;
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        bool done = true;
        said += stderr_of([&] { done = r.call(); });
        EXPECT_FALSE(done);
        EXPECT_EQ(api.winGetLastError(hab), ERROR_NOT_SUPPORTED);
    }
    EXPECT_EQ(said, line);
    json after = w.view_of(foot);
    EXPECT_EQ(after["workspace"], "1");
    EXPECT_EQ(after["fullscreen_mode"], 0);
    EXPECT_EQ(after["rect"], v["rect"]);
}

// Two windows are open, so a message given for each window would turn up twice.
TEST_F(SwayDesktop, UnderAllTheRefusalIsSaidOnce) {
    pid_t alpha = start_foot(w, "alpha");
    pid_t beta = start_foot(w, "beta");
    ASSERT_FALSE(w.wait_view(alpha).is_null());
    ASSERT_FALSE(w.wait_view(beta).is_null());
    const std::string line = "error: the desktop (sway) has no means for this action.\r\n";
    std::string out = tool("/MIN /A /X:a");
    std::size_t at = out.find(line);
    EXPECT_EQ(at, 0u) << out;
    // Searching from one past the first hit finds a second copy of the line, if there is one.
    EXPECT_EQ(out.find(line, at + 1), std::string::npos) << out;
    // 50 is ERROR_NOT_SUPPORTED, the same error the direct calls leave behind.
    EXPECT_TRUE(out.ends_with("rc=50\n")) << out;
    EXPECT_EQ(w.view_of(alpha)["workspace"], "1");
}

// Titles are matched and listed whole, past the 63 bytes a switch entry
// holds: by their end, exactly, and apart where they differ only late.
TEST_F(SwayDesktop, TitlesAreMatchedAndListedWhole) {
    const std::string common =
        "Annual report of the working group, draft seven, chapter one \xe2\x80\x94 ";
    const std::string first = common + "Mozilla Firefox";
    const std::string second = common + "Other Browser";
    ASSERT_GT(common.size(), 63u);
    pid_t a = start_foot(w, first);
    pid_t b = start_foot(w, second);
    ASSERT_FALSE(w.wait_view(a).is_null());
    ASSERT_FALSE(w.wait_view(b).is_null());
    ASSERT_EQ(w.view_of(a)["name"], first);
    std::string listing = tool("/L");
    EXPECT_NE(listing.find("\n" + first + "\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("\n" + second + "\n"), std::string::npos) << listing;
    EXPECT_EQ(tool("/Q /X:\"Mozilla Firefox\\$\""), "rc=0\n");
    EXPECT_EQ(tool("/MA \"" + second + "\""), "rc=0\n");
    EXPECT_EQ(w.view_of(b)["fullscreen_mode"], 1);
    EXPECT_EQ(w.view_of(a)["fullscreen_mode"], 0);
}

// The first hex number of the row that ends in `title`.
std::string handle_in_listing(const std::string& listing, const std::string& title) {
    std::istringstream in(listing);
    for (std::string row; std::getline(in, row);) {
        // The space before the title keeps "alpha" from matching a longer word that ends in it.
        // Ten characters are "0x" and eight digits.
        if (row.size() > title.size() && row.ends_with(" " + title)) return row.substr(0, 10);
    }
    // No row matched; the empty string cannot equal an expected handle, so the caller's comparison
    // fails and prints the listing.
    return "";
}

TEST_F(SwayDesktop, AHandleFromOneRunActsInTheNext) {
    pid_t foot = start_foot(w, "alpha");
    json v = w.wait_view(foot);
    ASSERT_FALSE(v.is_null());
    std::string first = tool("/V");
    std::string second = tool("/V");
    // Ten characters and the closing null.
    char expected[11];
    std::snprintf(expected, sizeof expected, "0x%08x", handle_of(v));
    EXPECT_EQ(handle_in_listing(first, "alpha"), expected) << first;
    EXPECT_EQ(handle_in_listing(second, "alpha"), expected) << second;
    EXPECT_EQ(tool(std::string("/MA /HW:") + expected), "rc=0\n");
    EXPECT_EQ(w.view_of(foot)["fullscreen_mode"], 1);
}

// Inside foot, which sets no WINDOWID, the tool's own session is the
// terminal's window: found by the chain of parents. The shell may start
// before foot's window is mapped, so /MA waits for it.
TEST_F(SwayDesktop, OwnSessionIsTheTerminalItRunsIn) {
    std::string out = w.root + "/own.txt";
    std::string script = std::string("env -u TASKHERD_SYSTEM TASKHERD_LANGUAGE=eng ") +
                         TASKHERD_BINARY + " /Q 2>" + out + "; echo q=$? >> " + out +
                         "; env -u TASKHERD_SYSTEM TASKHERD_LANGUAGE=eng " + TASKHERD_BINARY +
                         " /MA /WAIT:10 2>>" + out + "; echo ma=$? >> " + out + "; sleep 600";
    pid_t foot = start_foot(w, "own", {"sh", "-c", script});
    ASSERT_FALSE(w.wait_view(foot).is_null());
    std::string result;
    ASSERT_TRUE(eventually(
        [&] {
            std::ifstream in(out);
            std::stringstream s;
            s << in.rdbuf();
            result = s.str();
            return result.find("ma=") != std::string::npos;
        },
        8000));
    EXPECT_EQ(result, "q=0\nma=0\n");
    EXPECT_EQ(w.view_of(foot)["fullscreen_mode"], 1);
}

}  // namespace

namespace {

// TASKHERD_DESKTOP overrides the probe order, also with a desktop that is
// not there.
TEST_F(SwayDesktop, TheChosenDesktopIsTheOneUsed) {
    pid_t foot = start_foot(w, "alpha");
    ASSERT_FALSE(w.wait_view(foot).is_null());
    // Through the wlroots protocol: a handle of its range, and no pid.
    std::string wlroots = tool("/V", true, "TASKHERD_DESKTOP=wlroots");
    std::string row = wlroots.substr(wlroots.find("\n0x") + 1, 17);
    EXPECT_EQ(std::stoul(row, nullptr, 16) & 0xC0000000u, 0xC0000000u) << wlroots;
    EXPECT_TRUE(row.ends_with(" 0x0000")) << wlroots;
    EXPECT_EQ(tool("/V", true, "TASKHERD_DESKTOP=x11"),
              "error: no desktop found; looked for: x11.\r\n"
              "error: Presentation Manager  not available\r\nrc=1\n");
    // A name that is no desktop's, in any spelling: one line, and nothing done.
    for (const char* unknown : {"nonesuch", "SWAY", "kde"}) {
        EXPECT_EQ(tool("/MA /A /X:.", true, std::string("TASKHERD_DESKTOP=") + unknown),
                  std::string("error: TASKHERD_DESKTOP=") + unknown +
                      " names no desktop; accepted are: sway, kwin, gnome, wlroots, x11.\r\n"
                      "rc=1\n")
            << unknown;
    }
    EXPECT_EQ(w.view_of(foot)["fullscreen_mode"], 0);
    std::string sway = tool("/V", true, "TASKHERD_DESKTOP=sway");
    EXPECT_NE(sway.find("0x8"), std::string::npos) << sway;
}

// SWAYSOCK of one sway and WAYLAND_DISPLAY of another: the tool acts on
// neither, and says why in one line.
TEST_F(SwayDesktop, AnIpcSocketOfAnotherSwayIsRefused) {
    WaylandDesktop other;
    std::string error;
    ASSERT_TRUE(other.start_sway(&error)) << error;
    pid_t here = start_foot(w, "here");
    pid_t there = start_foot(other, "there");
    ASSERT_FALSE(w.wait_view(here).is_null());
    ASSERT_FALSE(other.wait_view(there).is_null());
    std::string out = tool("/MA /A /X:.", true, "SWAYSOCK=" + other.swaySock);
    EXPECT_TRUE(out.starts_with("error: the desktop sway (pid ")) << out;
    EXPECT_TRUE(out.ends_with(" is not the compositor of the Wayland display " + w.socket +
                              " (pid " + std::to_string(w.children.front()) + ").\r\nrc=1\n"))
        << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
    EXPECT_EQ(w.view_of(here)["fullscreen_mode"], 0);
    EXPECT_EQ(other.view_of(there)["fullscreen_mode"], 0);
}

// A SWAYSOCK where no sway answers: the wlroots list is used, and said once.
TEST_F(SwayDesktop, AStaleIpcSocketIsSaidOnceThenTheWlrootsListIsUsed) {
    pid_t foot = start_foot(w, "alpha");
    ASSERT_FALSE(w.wait_view(foot).is_null());
    std::string stale = w.root + "/gone.sock";
    std::string out = tool("/V", true, "SWAYSOCK=" + stale);
    const std::string warning = "warning: no sway answers on SWAYSOCK (" + stale +
                                "); the desktop wlroots is used instead.\r\n";
    std::size_t at = out.find(warning);
    EXPECT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.find(warning, at + 1), std::string::npos) << out;
    EXPECT_NE(out.find(" alpha\n"), std::string::npos) << out;
    EXPECT_TRUE(out.ends_with("rc=0\n")) << out;
}

}  // namespace
namespace {

// sway gives a floating container the asked size at once, and the client's
// own once it has drawn it: a size the client does not take fails.
TEST_F(SwayDesktop, ASizeIsReadBackOnceTheClientHasTakenIt) {
    REQUIRE_PROGRAMS("weston-terminal");
    pid_t terminal = w.spawn({"weston-terminal"});
    pid_t foot = start_foot(w, "alpha");
    ASSERT_FALSE(w.wait_view(terminal).is_null());
    ASSERT_FALSE(w.wait_view(foot).is_null());
    // weston-terminal keeps a size of at least a few character cells.
    std::string refused = tool("/POs:10,10,90,70 /X:Wayland");
    EXPECT_TRUE(refused.starts_with("error: the desktop did not move and size window 0x"))
        << refused;
    EXPECT_TRUE(refused.ends_with(" in time.\nrc=8\n")) << refused;
    EXPECT_GT(w.view_of(terminal)["rect"]["width"].get<LONG>(), 90 + 32);
    EXPECT_EQ(tool("/POs:10,10,90,70 alpha"), "rc=0\n");
    json v = w.view_of(foot);
    // foot keeps to its character cells, as sway 1.10 shows them.
    EXPECT_NEAR(v["rect"]["width"].get<LONG>(), 90, 4) << v.dump();
}

// sway keeps one full-screen window per workspace: under /All the first
// window there is made full screen, each further one fails and stays.
TEST_F(SwayDesktop, MaximizeUnderAllMakesOneFullScreenPerWorkspace) {
    std::vector<pid_t> feet;
    for (const char* title : {"max-a", "max-b", "max-c"}) {
        feet.push_back(start_foot(w, title));
        ASSERT_FALSE(w.wait_view(feet.back()).is_null());
    }
    std::string out = tool("/MAX /A /X:^max-");
    const std::string line =
        "error: sway shows one full-screen window per workspace, and this "
        "command has made one on workspace 1 already.\r\n";
    EXPECT_TRUE(out.starts_with(line)) << out;
    EXPECT_EQ(out.find(line, 1), std::string::npos) << out;
    EXPECT_FALSE(out.ends_with("rc=0\n")) << out;
    int fullscreen = 0;
    for (pid_t p : feet) fullscreen += w.view_of(p)["fullscreen_mode"] == 1 ? 1 : 0;
    EXPECT_EQ(fullscreen, 1);
}

// Hidden and shown again, a window is what it was: a floating one floats at
// its place, a tiled one is tiled.
TEST_F(SwayDesktop, HideThenRestoreGivesBackWhatTheWindowWas) {
    struct Case {
        const char* title;
        const char* setup;  // a sway command, or ""
        const char* type;   // what swaymsg shows afterwards
    };
    for (const Case& c :
         {Case{"floating", "floating enable, move position 100 px 200 px", "floating_con"},
          Case{"tiled", "", "con"}}) {
        SCOPED_TRACE(c.title);
        pid_t foot = start_foot(w, c.title);
        json before = w.wait_view(foot);
        ASSERT_FALSE(before.is_null());
        if (*c.setup != '\0') {
            w.run(std::string("swaymsg \"[pid=") + std::to_string(foot) + "] " + c.setup +
                  "\" >/dev/null");
            ASSERT_TRUE(eventually([&] { return w.view_of(foot)["rect"]["x"] == 100; }));
            before = w.view_of(foot);
        }
        EXPECT_EQ(tool(std::string("/H ") + c.title), "rc=0\n");
        EXPECT_EQ(w.view_of(foot)["workspace"], "__i3_scratch");
        EXPECT_EQ(tool(std::string("/R /A ") + c.title), "rc=0\n");
        json after = w.view_of(foot);
        EXPECT_EQ(after["workspace"], "1");
        EXPECT_EQ(after["type"], c.type);
        EXPECT_EQ(after["marks"], json::array());
        if (*c.setup != '\0') {
            EXPECT_EQ(after["rect"], before["rect"]) << after.dump();
        }
    }
}

// A window the user took out of the scratchpad by sway's own means and
// moved comes back, after the next /Hide, to its new place.
TEST_F(SwayDesktop, AWindowShownBySwayItselfComesBackToItsNewPlace) {
    pid_t foot = start_foot(w, "moved");
    ASSERT_FALSE(w.wait_view(foot).is_null());
    std::string criteria = "swaymsg \"[pid=" + std::to_string(foot) + "] ";
    w.run(criteria + "floating enable, move position 100 px 200 px\" >/dev/null");
    EXPECT_EQ(tool("/H moved"), "rc=0\n");
    w.run(criteria + "scratchpad show, move position 300 px 150 px\" >/dev/null");
    ASSERT_TRUE(eventually([&] { return w.view_of(foot)["rect"]["x"] == 300; }));
    json before = w.view_of(foot);
    EXPECT_EQ(tool("/H moved"), "rc=0\n");
    EXPECT_EQ(tool("/R /A moved"), "rc=0\n");
    json after = w.view_of(foot);
    EXPECT_EQ(after["rect"], before["rect"]) << after.dump();
    EXPECT_EQ(after["marks"], json::array());
}

}  // namespace
