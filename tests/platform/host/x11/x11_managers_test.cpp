// Window actions under the window managers that differ from the common ones
// in one way each: no EWMH at all, sticky windows, minimized windows kept
// mapped, a stale hidden state, a maximize without the maximized state,
// early answers. Every case runs the tool as a user would and reads the
// result back with xprop, xwininfo and wmctrl.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "x11_fixture.h"

namespace {

constexpr auto npos = std::string::npos;
const std::string kDone = "0\n";

class Managers : public DesktopTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::string window_manager() override { return GetParam(); }

    std::string wm_state(unsigned long w) { return x.xprop(w, "WM_STATE"); }
    bool iconic(unsigned long w) { return wm_state(w).find("Iconic") != npos; }
    bool normal(unsigned long w) { return wm_state(w).find("Normal") != npos; }
    bool viewable(unsigned long w) { return geometry_of(x, w).viewable; }
    bool maximized(unsigned long w) {
        std::string s = x.xprop(w, "_NET_WM_STATE");
        return s.find("MAXIMIZED_VERT") != npos && s.find("MAXIMIZED_HORZ") != npos;
    }
    std::string root(const std::string& property) {
        return x.run("xprop -root " + property + " 2>/dev/null");
    }
    bool active(unsigned long w) { return root("_NET_ACTIVE_WINDOW").find("# " + hex(w)) != npos; }
    // The tool's exit code for `action` on the window titled `title`.
    std::string act(const std::string& action, const std::string& title) {
        return x.run(tool_exit_code(action + " \"" + title + "\""));
    }
    // A test client, once its manager shows it.
    unsigned long shown_client(const std::string& title, std::vector<std::string> args = {},
                               pid_t* pid = nullptr) {
        unsigned long w = client(title, std::move(args), pid);
        if (w != 0 && !eventually([&] { return viewable(w) && normal(w); })) return 0;
        return w;
    }
    // The frame as x, y, width and height, from xwininfo and the extents.
    std::vector<long> frame(unsigned long w) {
        XGeometry g = geometry_of(x, w);
        return {g.x - g.left, g.y - g.top, g.width + g.left + g.right, g.height + g.top + g.bottom};
    }
    // True when client `upper`'s frame is stacked above client `lower`'s.
    bool above(unsigned long upper, unsigned long lower) {
        std::vector<unsigned long> order = stacking_top_first(x);
        auto a = std::find(order.begin(), order.end(), frame_of(x, upper));
        auto b = std::find(order.begin(), order.end(), frame_of(x, lower));
        return a != order.end() && b != order.end() && a < b;
    }
    // The viewable window named `title`, found without a window manager's
    // client list; 0 after the deadline.
    unsigned long named_window(const std::string& title) {
        unsigned long w = 0;
        eventually([&] {
            std::string info = x.run("xwininfo -name '" + title + "' 2>/dev/null");
            std::size_t at = info.find("Window id: ");
            if (at == npos) return false;
            w = std::strtoul(info.c_str() + at + 11, nullptr, 16);
            return viewable(w);
        });
        return w;
    }
    void minimize(unsigned long w, const std::string& title) {
        ASSERT_EQ(act("/MIN", title), kDone);
        ASSERT_TRUE(iconic(w));
    }
};

std::string manager_name(const ::testing::TestParamInfo<const char*>& info) {
    return *info.param == '\0' ? std::string("none") : std::string(info.param);
}

// Without an EWMH manager (none at all, xmonad as it comes) the window's
// _NET_WM_STATE is only what the tool would write; bspwm copies what it
// does not support into it. Neither is a maximize: the frame does not
// change, so the action fails.
using SelfWrittenState = Managers;

TEST_P(SelfWrittenState, IsNoProofOfAMaximize) {
    std::string title = "not maximized";
    x.spawn({TEST_CLIENT, "-title", title});
    unsigned long w = named_window(title);
    ASSERT_NE(w, 0u);
    std::vector<long> before = frame(w);
    EXPECT_NE(act("/MA", title), kDone);
    EXPECT_EQ(frame(w), before);
    if (std::string(GetParam()) != "bspwm") {
        EXPECT_FALSE(maximized(w)) << "the tool wrote the state itself";
    }
}

INSTANTIATE_TEST_SUITE_P(X, SelfWrittenState, ::testing::Values("", "xmonad", "bspwm"),
                         manager_name);

// _NET_WM_DESKTOP 0xFFFFFFFF: the window is on every desktop, the shown one
// too. cwm makes every window sticky; under openbox the client asks for it.
using StickyWindows = Managers;

TEST_P(StickyWindows, AreOnTheDesktopShownNow) {
    unsigned long w = shown_client("sticky", {"-sticky"});
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(
        eventually([&] { return x.xprop(w, "_NET_WM_DESKTOP").find("= 4294967295") != npos; }));
    minimize(w, "sticky");
    EXPECT_EQ(act("/R", "sticky"), kDone);
    EXPECT_TRUE(normal(w));
    EXPECT_TRUE(viewable(w));
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(api.winFocusChange(HWND_DESKTOP, w, 0));
    EXPECT_LT(elapsed_ms(start), 1000);
    EXPECT_TRUE(active(w));
    EXPECT_EQ(act("/AC", "sticky"), kDone);
    EXPECT_TRUE(active(w));
}

INSTANTIATE_TEST_SUITE_P(X, StickyWindows, ::testing::Values("cwm", "openbox"), manager_name);

// mutter keeps the frames of minimized windows mapped: a map request does
// not bring one back, and a minimized frame is not in the way of another.
using MinimizedKeptMapped = Managers;

TEST_P(MinimizedKeptMapped, ComeBackAndStayOutOfTheWay) {
    unsigned long a = shown_client("kept a");
    unsigned long b = shown_client("kept b");
    unsigned long c = shown_client("kept c");
    ASSERT_NE(a * b * c, 0u);
    minimize(a, "kept a");
    EXPECT_EQ(act("/MA", "kept a"), kDone);
    EXPECT_TRUE(normal(a));
    EXPECT_TRUE(maximized(a));
    EXPECT_EQ(act("/R", "kept a"), kDone);
    EXPECT_FALSE(maximized(a));
    for (const char* action : {"/R", "/F", "/AC", "/POs:100,100"}) {
        SCOPED_TRACE(action);
        minimize(a, "kept a");
        EXPECT_EQ(act(action, "kept a"), kDone);
        EXPECT_TRUE(normal(a));
        EXPECT_TRUE(viewable(a));
    }
    EXPECT_TRUE(above(a, c));
    minimize(b, "kept b");
    EXPECT_EQ(act("/B", "kept a"), kDone);
    EXPECT_TRUE(above(c, a));
}

INSTANTIATE_TEST_SUITE_P(X, MinimizedKeptMapped, ::testing::Values("mutter"), manager_name);

// jwm and fvwm leave _NET_WM_STATE_HIDDEN on a window they brought back:
// WM_STATE and the map state say it is shown.
using StaleHiddenState = Managers;

TEST_P(StaleHiddenState, DoesNotKeepAWindowMinimized) {
    unsigned long w = shown_client("back again");
    ASSERT_NE(w, 0u);
    minimize(w, "back again");
    EXPECT_EQ(act("/R", "back again"), kDone);
    EXPECT_TRUE(normal(w));
    EXPECT_TRUE(viewable(w));
    for (const char* action : {"/AC", "/F", "/POs:120,140"}) {
        EXPECT_EQ(act(action, "back again"), kDone) << action;
    }
    SWP pos{};
    ASSERT_TRUE(api.winQueryWindowPos(w, &pos));
    EXPECT_EQ(pos.fl & SWP_MINIMIZE, 0u);
    EXPECT_NEAR(pos.x, 120, 1);
    EXPECT_NEAR(pos.y, 140, 1);
}

INSTANTIATE_TEST_SUITE_P(X, StaleHiddenState, ::testing::Values("jwm", "fvwm"), manager_name);

// fvwm maximizes on request but sets no maximized state: the frame filling
// the work area shows it.
using MaximizeWithoutState = Managers;

TEST_P(MaximizeWithoutState, IsShownByTheFrame) {
    unsigned long w = shown_client("full");
    ASSERT_NE(w, 0u);
    std::vector<long> before = frame(w);
    EXPECT_EQ(act("/MA", "full"), kDone);
    std::string area = root("_NET_WORKAREA");
    std::vector<long> work(4);
    std::sscanf(area.substr(area.find("= ") + 2).c_str(), "%ld, %ld, %ld, %ld", &work[0], &work[1],
                &work[2], &work[3]);
    EXPECT_EQ(frame(w), work) << area;
    EXPECT_EQ(act("/R", "full"), kDone);
    EXPECT_TRUE(eventually([&] { return frame(w) == before; }));
}

INSTANTIATE_TEST_SUITE_P(X, MaximizeWithoutState, ::testing::Values("fvwm"), manager_name);

// awesome and mutter name the normal state before they map the window:
// the restore of a hidden window is done once it can be seen.
using RestoreOfAHiddenWindow = Managers;

TEST_P(RestoreOfAHiddenWindow, EndsOnceItIsViewable) {
    unsigned long w = shown_client("hidden");
    ASSERT_NE(w, 0u);
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(act("/H", "hidden"), kDone);
        ASSERT_FALSE(viewable(w));
        EXPECT_EQ(act("/R", "hidden"), kDone);
        EXPECT_TRUE(viewable(w)) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(X, RestoreOfAHiddenWindow, ::testing::Values("awesome", "mutter"),
                         manager_name);

// A client without WM_DELETE_WINDOW is closed as the manager's own close
// button closes it; jwm leaves _NET_CLOSE_WINDOW of such a client undone.
using CloseWithoutProtocol = Managers;

TEST_P(CloseWithoutProtocol, EndsTheClient) {
    pid_t pid = 0;
    unsigned long w = shown_client("no delete", {"-no-delete"}, &pid);
    ASSERT_NE(w, 0u);
    EXPECT_EQ(act("/C", "no delete"), kDone);
    EXPECT_TRUE(eventually([pid] { return waitpid(pid, nullptr, WNOHANG) == pid; }));
    EXPECT_EQ(x.wait_window("no delete", 100), 0u);
}

INSTANTIATE_TEST_SUITE_P(X, CloseWithoutProtocol, ::testing::Values("jwm", "openbox"),
                         manager_name);

// A manager that takes a client's own move the way ICCCM says, with the
// frame's top left corner where the client asks to be (awesome, Window
// Maker: no _NET_MOVERESIZE_WINDOW), still gets the frame's bottom left
// corner where /POs puts it, for plain Xlib, xterm and Tk clients alike.
using PosOfAClientMove = Managers;

TEST_P(PosOfAClientMove, PutsTheFrameCornerWhereAsked) {
    REQUIRE_PROGRAMS("wish");
    std::string tk = x.home + "/title.tcl";
    std::ofstream(tk) << "wm title . {tk pos}\n";
    const std::vector<std::vector<std::string>> clients = {
        {TEST_CLIENT, "-title", "xlib pos"},
        {"xterm", "-T", "xterm pos", "-e", "cat"},
        {"wish", tk},
    };
    for (const auto& argv : clients) {
        std::string title = argv[0] == "wish" ? "tk pos" : argv[2];
        SCOPED_TRACE(title);
        x.spawn(argv);
        unsigned long w = x.wait_window(title);
        ASSERT_TRUE(w != 0 && eventually([&] { return viewable(w); }));
        EXPECT_EQ(act("/POs:120,140,400,300", title), kDone);
        std::vector<long> f = frame(w);
        EXPECT_NEAR(f[0], 120, 1);
        EXPECT_NEAR(768 - (f[1] + f[3]), 140, 1);
        EXPECT_EQ(act("/POs:60,90", title), kDone);
        f = frame(w);
        EXPECT_NEAR(f[0], 60, 1);
        EXPECT_NEAR(768 - (f[1] + f[3]), 90, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(X, PosOfAClientMove, ::testing::Values("awesome", "wmaker"), manager_name);

// marco takes no restacking request from a pager: it raises a window when
// asked to activate it, as wmctrl -a asks.
using RaiseByActivation = Managers;

TEST_P(RaiseByActivation, PutsTheWindowOnTop) {
    unsigned long a = shown_client("lower one");
    unsigned long b = shown_client("upper one");
    ASSERT_NE(a * b, 0u);
    ASSERT_TRUE(eventually([&] { return above(b, a); }));
    EXPECT_EQ(act("/F", "lower one"), kDone);
    EXPECT_TRUE(above(a, b));
    EXPECT_EQ(act("/B", "lower one"), kDone);
    EXPECT_TRUE(above(b, a));
}

INSTANTIATE_TEST_SUITE_P(X, RaiseByActivation, ::testing::Values("marco"), manager_name);

// compiz lowers no window below the lowest of the others, and lowers the
// lowest one to just above the next: /B says what it did, and leaves a
// window that is already at the bottom there.
using LowerThatTheManagerRefuses = Managers;

TEST_P(LowerThatTheManagerRefuses, IsNoSuccessAndMovesNothingUp) {
    unsigned long a = shown_client("bottom one");
    unsigned long b = shown_client("middle one");
    unsigned long c = shown_client("top one");
    ASSERT_NE(a * b * c, 0u);
    ASSERT_TRUE(eventually([&] { return above(c, b) && above(b, a); }));
    EXPECT_EQ(act("/B", "bottom one"), kDone);
    EXPECT_TRUE(above(b, a));
    std::string rc = act("/B", "top one");
    bool lowest = above(a, c) && above(b, c);
    EXPECT_EQ(rc == kDone, lowest) << "exit code " << rc;
}

INSTANTIATE_TEST_SUITE_P(X, LowerThatTheManagerRefuses, ::testing::Values("compiz"), manager_name);

// A window that goes away while the tool waits for a change gives the code
// of a window that is gone, at once: without a manager a minimize is never
// carried out, so the wait runs until the client ends.
using WindowGone = Managers;

TEST_P(WindowGone, DuringTheWaitEndsIt) {
    pid_t pid = x.spawn({TEST_CLIENT, "-title", "going"});
    unsigned long w = named_window("going");
    ASSERT_NE(w, 0u);
    std::thread killer([pid] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(pid, SIGKILL);
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(api.winSetWindowPos(w, 0, 0, 0, 0, 0, SWP_MINIMIZE));
    long ms = elapsed_ms(start);
    killer.join();
    EXPECT_EQ(api.winGetLastError(hab) & 0xFFFF, PMERR_INVALID_HWND);
    EXPECT_LT(ms, 350);
}

INSTANTIATE_TEST_SUITE_P(X, WindowGone, ::testing::Values(""), manager_name);

}  // namespace
