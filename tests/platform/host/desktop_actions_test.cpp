// Window actions on a real desktop, under openbox and under the stricter
// metacity: each call's answer, and the window's state read back from the
// X server.
#include <signal.h>
#include <sys/wait.h>

#include "desktop_fixture.h"

namespace {

// Calls the window functions of the api object on real X clients and reads the outcome back from
// the X server, mostly through xprop, so that an answer of success is not taken on trust. The same
// cases run under two window managers, named by the test parameter. Positions passed to the api
// count from the bottom left of the screen and mean the frame, whereas X counts from the top and
// reports the client inside its frame, so the geometry checks convert between the two.
class DesktopActions : public DesktopTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The parameter is the name of the window manager the fixture is to use for this run.
    std::string window_manager() override { return GetParam(); }

    std::string wm_state(unsigned long w) { return x.xprop(w, "WM_STATE"); }
    std::string net_state(unsigned long w) { return x.xprop(w, "_NET_WM_STATE"); }
    std::string root(const std::string& property) {
        return x.run("xprop -root " + property + " 2>/dev/null");
    }
    bool iconic(unsigned long w) { return wm_state(w).find("Iconic") != std::string::npos; }
    bool normal(unsigned long w) { return wm_state(w).find("Normal") != std::string::npos; }
    // Both directions are needed; a window stretched only in height or only in width does not
    // count.
    bool maximized(unsigned long w) {
        std::string s = net_state(w);
        return s.find("MAXIMIZED_VERT") != std::string::npos &&
               s.find("MAXIMIZED_HORZ") != std::string::npos;
    }
};

// Writes a window id in the form xprop prints it, so that it can be searched for in the root
// window's properties.
std::string hex(unsigned long w) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%lx", w);
    return buf;
}

TEST_P(DesktopActions, MinimizeAndRestore) {
    unsigned long w = client("minimize me");
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(api.winSetWindowPos(w, 0, 0, 0, 0, 0, SWP_MINIMIZE));
    EXPECT_TRUE(iconic(w));
    SWP pos{};
    ASSERT_TRUE(api.winQueryWindowPos(w, &pos));
    // Masking with both flags also proves that a minimised window is not reported as hidden.
    EXPECT_EQ(pos.fl & (SWP_MINIMIZE | SWP_HIDE), SWP_MINIMIZE);
    ASSERT_TRUE(api.winSetWindowPos(w, 0, 0, 0, 0, 0, SWP_RESTORE | SWP_SHOW));
    EXPECT_TRUE(normal(w));
    EXPECT_TRUE(geometry_of(x, w).viewable);
}

TEST_P(DesktopActions, PostedRestoreUnminimizes) {
    unsigned long w = client("posted restore");
    ASSERT_TRUE(api.winSetWindowPos(w, 0, 0, 0, 0, 0, SWP_MINIMIZE));
    EXPECT_TRUE(api.winPostMsg(w, WM_SYSCOMMAND, SC_RESTORE, 0));
    // A posted message is only queued by the call, so the state is polled here, while the tests of
    // winSetWindowPos read it straight after the call returns.
    EXPECT_TRUE(eventually([&] { return normal(w); }));
}

TEST_P(DesktopActions, MaximizeAndRestore) {
    unsigned long w = client("maximize me");
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(api.winSetWindowPos(w, 0, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_SHOW));
    EXPECT_TRUE(maximized(w));
    SWP pos{};
    ASSERT_TRUE(api.winQueryWindowPos(w, &pos));
    EXPECT_TRUE(pos.fl & SWP_MAXIMIZE);
    ASSERT_TRUE(api.winSetWindowPos(w, 0, 0, 0, 0, 0, SWP_RESTORE | SWP_SHOW));
    EXPECT_EQ(net_state(w).find("MAXIMIZED"), std::string::npos);
}

TEST_P(DesktopActions, MoveAndSizeTheFrameInPmCoordinates) {
    struct Case {
        std::vector<std::string> args;
    };
    // A static-gravity client must land where north-west gravity puts it.
    for (const Case& c : {Case{{}}, Case{{"-static-gravity"}}}) {
        std::string title = "move me" + (c.args.empty() ? std::string() : " static");
        unsigned long w = client(title, c.args);
        ASSERT_NE(w, 0u);
        // The y of 200 is the distance from the screen's bottom to the frame's lower edge. On a
        // screen 768 high the frame's top is therefore at 768 - 200 - 300 = 268 in X terms.
        ASSERT_TRUE(api.winSetWindowPos(w, 0, 120, 200, 400, 300, SWP_MOVE | SWP_SIZE)) << title;
        XGeometry g = geometry_of(x, w);
        // The client's corner less the border width is the frame's corner; likewise the frame's
        // size is the client's plus the borders on both sides.
        EXPECT_EQ(g.x - g.left, 120) << title;
        EXPECT_EQ(g.y - g.top, 768 - 200 - 300) << title;
        EXPECT_EQ(g.width + g.left + g.right, 400) << title;
        EXPECT_EQ(g.height + g.top + g.bottom, 300) << title;
        SWP pos{};
        ASSERT_TRUE(api.winQueryWindowPos(w, &pos));
        EXPECT_EQ(pos.x, 120);
        EXPECT_EQ(pos.y, 200);
        EXPECT_EQ(pos.cx, 400);
        EXPECT_EQ(pos.cy, 300);
    }
}

TEST_P(DesktopActions, SizeAloneKeepsTheBottomLeftCorner) {
    unsigned long w = client("grow me");
    ASSERT_TRUE(api.winSetWindowPos(w, 0, 100, 100, 300, 200, SWP_MOVE | SWP_SIZE));
    // Without SWP_MOVE the zeros for x and y are not a position. As the lower edge stays at 100,
    // the top edge has to move in X terms, from 768 - 100 - 200 = 468 to 768 - 100 - 260 = 408.
    ASSERT_TRUE(api.winSetWindowPos(w, 0, 0, 0, 350, 260, SWP_SIZE));
    SWP pos{};
    ASSERT_TRUE(api.winQueryWindowPos(w, &pos));
    EXPECT_EQ(pos.x, 100);
    EXPECT_EQ(pos.y, 100);
    EXPECT_EQ(pos.cx, 350);
    EXPECT_EQ(pos.cy, 260);
}

TEST_P(DesktopActions, StackingTopAndBottom) {
    unsigned long a = client("stack a");
    unsigned long b = client("stack b");
    // The product is 0 if either window failed to appear.
    ASSERT_NE(a * b, 0u);
    auto stacking = [this] { return root("_NET_CLIENT_LIST_STACKING"); };
    // Cuts off the line end and blanks that xprop leaves before comparing the tail; an answer of
    // nothing but those gives false.
    auto ends_with = [](const std::string& s, const std::string& tail) {
        std::size_t end = s.find_last_not_of("\n ");
        return end != std::string::npos && s.substr(0, end + 1).size() >= tail.size() &&
               s.substr(end + 1 - tail.size(), tail.size()) == tail;
    };
    ASSERT_TRUE(api.winSetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER));
    // The property lists windows from the bottom up, so the topmost one is last.
    EXPECT_TRUE(ends_with(stacking(), hex(a))) << stacking();
    ASSERT_TRUE(api.winSetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER));
    EXPECT_TRUE(ends_with(stacking(), hex(b))) << stacking();
    // The first id follows the "# " of xprop's output, which makes it the lowest window.
    EXPECT_NE(stacking().find("# " + hex(a)), std::string::npos) << stacking();
}

TEST_P(DesktopActions, FocusGoesToTheWindow) {
    unsigned long a = client("focus a");
    unsigned long b = client("focus b");
    ASSERT_NE(a * b, 0u);
    // Going through both windows means that at least one call has to move the focus, whichever
    // window was active at the start.
    for (unsigned long w : {a, b}) {
        ASSERT_TRUE(api.winFocusChange(HWND_DESKTOP, w, 0));
        EXPECT_NE(root("_NET_ACTIVE_WINDOW").find("# " + hex(w)), std::string::npos);
    }
}

TEST_P(DesktopActions, CloseAsksTheClient) {
    pid_t closing = 0, stubborn = 0;
    unsigned long a = client("close me", {}, &closing);
    unsigned long b = client("ignore close", {"-ignore-close"}, &stubborn);
    ASSERT_NE(a * b, 0u);
    EXPECT_TRUE(api.winPostMsg(a, WM_QUIT, 0, 0));
    EXPECT_TRUE(api.winPostMsg(a, WM_SYSCOMMAND, SC_CLOSE, 0));
    EXPECT_TRUE(api.winPostMsg(b, WM_SYSCOMMAND, SC_CLOSE, 0));
    // waitpid with WNOHANG answers the process id once the client has ended, and 0 while it still
    // runs, as is expected of the stubborn one next.
    EXPECT_TRUE(eventually([closing] { return waitpid(closing, nullptr, WNOHANG) == closing; }));
    EXPECT_EQ(waitpid(stubborn, nullptr, WNOHANG), 0);
    EXPECT_NE(b, 0u);
    // The client that ignores the request must keep its window as well as its process, since
    // SC_CLOSE asks and does not kill.
    EXPECT_NE(x.wait_window("ignore close", 100), 0u);
}

TEST_P(DesktopActions, SwitchEntryVisibilityTogglesSkipTaskbar) {
    unsigned long w = client("task list");
    ASSERT_NE(w, 0u);
    SWCNTRL c{};
    c.uchVisibility = SWL_INVISIBLE;
    EXPECT_EQ(api.winChangeSwitchEntry(w, &c), 0u);
    EXPECT_NE(net_state(w).find("SKIP_TASKBAR"), std::string::npos);
    SWENTRY e{};
    // Reads the entry back through the api, so the change must show both in the X property and in
    // the switch list.
    ASSERT_TRUE(entry(w, &e));
    EXPECT_EQ(e.swctl.uchVisibility, SWL_INVISIBLE);
    c.uchVisibility = SWL_VISIBLE;
    EXPECT_EQ(api.winChangeSwitchEntry(w, &c), 0u);
    EXPECT_EQ(net_state(w).find("SKIP_TASKBAR"), std::string::npos);
}

TEST_P(DesktopActions, HideAndShow) {
    unsigned long w = client("hide and show");
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(api.winSetWindowPos(w, 0, 0, 0, 0, 0, SWP_HIDE));
    EXPECT_FALSE(geometry_of(x, w).viewable);
    // A hidden window must also leave the Normal state, not merely be out of view.
    EXPECT_FALSE(normal(w));
    ASSERT_TRUE(api.winSetWindowPos(w, 0, 0, 0, 0, 0, SWP_SHOW));
    EXPECT_TRUE(geometry_of(x, w).viewable);
    // Maximizing a hidden window sets its state before it is mapped again.
    ASSERT_TRUE(api.winSetWindowPos(w, 0, 0, 0, 0, 0, SWP_HIDE));
    // Two things are asked of a window that is not mapped; both the maximised state and the
    // visibility must hold when the call returns.
    ASSERT_TRUE(api.winSetWindowPos(w, 0, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_SHOW));
    EXPECT_TRUE(maximized(w));
    EXPECT_TRUE(geometry_of(x, w).viewable);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, DesktopActions,
                         ::testing::Values("openbox", "metacity"));

}  // namespace
