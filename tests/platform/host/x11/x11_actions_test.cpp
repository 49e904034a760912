// Window actions on a real desktop under every common X11 window manager,
// each started once and given all its cases in one go: each call's answer,
// how long it took, and the window's state read back with xprop, xwininfo
// and the server's stacking order. Under the tiling i3 the actions it
// refuses must fail, and fail fast.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>

#include "x11_fixture.h"

namespace {

constexpr auto npos = std::string::npos;
constexpr long kScreenHeight = 768;
// A refused action may cost at most this much.
constexpr long kRefusalMs = 600;

// Where a frame is, from xwininfo and the frame extents, in PM's terms: the
// visible left edge and the distance of the visible bottom edge from the
// screen's bottom. `margin` is the client's own invisible frame, if any.
struct Corner {
    long left = 0, bottom = 0, width = 0, height = 0;
};
struct Margin {
    long left = 0, right = 0, top = 0, bottom = 0;
};
Corner corner_of(XDesktop& x, unsigned long w, const Margin& margin = {}) {
    XGeometry g = geometry_of(x, w);
    Corner c;
    c.left = g.x - g.left + margin.left;
    c.bottom = kScreenHeight - (g.y + g.height + g.bottom - margin.bottom);
    c.width = g.width + g.left + g.right - margin.left - margin.right;
    c.height = g.height + g.top + g.bottom - margin.top - margin.bottom;
    return c;
}

class DesktopActions : public DesktopTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::string window_manager() override { return GetParam(); }
    bool tiling() const { return std::string(GetParam()) == "i3"; }

    std::string wm_state(unsigned long w) { return x.xprop(w, "WM_STATE"); }
    std::string net_state(unsigned long w) { return x.xprop(w, "_NET_WM_STATE"); }
    std::string root(const std::string& property) {
        return x.run("xprop -root " + property + " 2>/dev/null");
    }
    // Waits until the manager is done with what new windows set off (focus on
    // map, stacking): a busy manager does it late, after the test's own step.
    void settle() {
        std::string last;
        int same = 0;
        eventually(
            [&] {
                std::string now = root("_NET_ACTIVE_WINDOW") + root("_NET_CLIENT_LIST_STACKING");
                same = now == last ? same + 1 : 0;
                last = now;
                return same >= 4;
            },
            3000);
    }
    // A new window once its manager is done with it: framed where the manager
    // announces frames (a window that draws its own gets none), and settled.
    unsigned long taken(unsigned long w) {
        if (w == 0) return 0;
        if (root("_NET_SUPPORTED").find("_NET_FRAME_EXTENTS") != npos &&
            x.xprop(w, "_GTK_FRAME_EXTENTS").find(" = ") == npos) {
            eventually([&] { return x.xprop(w, "_NET_FRAME_EXTENTS").find(" = ") != npos; }, 2000);
        }
        settle();
        return w;
    }
    unsigned long new_client(const std::string& title, std::vector<std::string> args = {},
                             pid_t* pid = nullptr) {
        return taken(client(title, std::move(args), pid));
    }
    bool iconic(unsigned long w) { return wm_state(w).find("Iconic") != npos; }
    bool normal(unsigned long w) { return wm_state(w).find("Normal") != npos; }
    bool maximized(unsigned long w) {
        std::string s = net_state(w);
        return s.find("MAXIMIZED_VERT") != npos && s.find("MAXIMIZED_HORZ") != npos;
    }
    // True when client `upper`'s frame is stacked above client `lower`'s.
    bool above(unsigned long upper, unsigned long lower) {
        std::vector<unsigned long> order = stacking_top_first(x);
        auto a = std::find(order.begin(), order.end(), frame_of(x, upper));
        auto b = std::find(order.begin(), order.end(), frame_of(x, lower));
        return a != order.end() && b != order.end() && a < b;
    }
    // Calls WinSetWindowPos and notes how long it took.
    BOOL set_pos(unsigned long w, HWND behind, LONG px, LONG py, LONG cx, LONG cy, ULONG fl,
                 long* ms = nullptr) {
        auto start = std::chrono::steady_clock::now();
        BOOL ok = api.winSetWindowPos(w, behind, px, py, cx, cy, fl);
        if (ms != nullptr) *ms = elapsed_ms(start);
        return ok;
    }
    // A refused action: FALSE with an error code, soon.
    void expect_refused(unsigned long w, ULONG fl, LONG px = 0, LONG py = 0, LONG cx = 0,
                        LONG cy = 0) {
        long ms = 0;
        EXPECT_FALSE(set_pos(w, 0, px, py, cx, cy, fl, &ms)) << "flags " << hex(fl);
        EXPECT_NE(api.winGetLastError(hab) & 0xFFFF, 0u);
        EXPECT_LT(ms, kRefusalMs) << "flags " << hex(fl);
    }

public:
    // The cases, run one after the other on the same desktop.
    void minimize_and_restore();
    void maximize_and_restore();
    void move_and_size_keep_the_bottom_left_corner();
    void size_alone_keeps_the_bottom_left_corner();
    void client_side_decorations_are_not_part_of_the_frame();
    void stacking_top_and_bottom();
    void stacking_within_the_layer();
    void activate_on_another_desktop();
    void focus_goes_to_the_window();
    void close_asks_the_client();
    void switch_entry_visibility_toggles_skip_taskbar();
    void hide_and_show();
};

void DesktopActions::minimize_and_restore() {
    unsigned long w = new_client("minimize me");
    ASSERT_NE(w, 0u);
    if (tiling()) {
        expect_refused(w, SWP_MINIMIZE);
        EXPECT_TRUE(normal(w));
        // The command says so in its exit code: a refusal is no success.
        EXPECT_NE(x.run(tool_exit_code("/MIN \"minimize me\"")), "0\n");
        return;
    }
    ASSERT_TRUE(set_pos(w, 0, 0, 0, 0, 0, SWP_MINIMIZE));
    EXPECT_TRUE(iconic(w));
    SWP pos{};
    ASSERT_TRUE(api.winQueryWindowPos(w, &pos));
    EXPECT_EQ(pos.fl & (SWP_MINIMIZE | SWP_HIDE), SWP_MINIMIZE);
    ASSERT_TRUE(set_pos(w, 0, 0, 0, 0, 0, SWP_RESTORE | SWP_SHOW));
    EXPECT_TRUE(normal(w));
    EXPECT_TRUE(geometry_of(x, w).viewable);
    // The posted restore of a text-mode window does the same.
    ASSERT_TRUE(set_pos(w, 0, 0, 0, 0, 0, SWP_MINIMIZE));
    EXPECT_TRUE(api.winPostMsg(w, WM_SYSCOMMAND, SC_RESTORE, 0));
    EXPECT_TRUE(eventually([&] { return normal(w); }));
}

void DesktopActions::maximize_and_restore() {
    unsigned long w = new_client("maximize me");
    ASSERT_NE(w, 0u);
    if (tiling()) {
        expect_refused(w, SWP_MAXIMIZE | SWP_SHOW);
        EXPECT_FALSE(maximized(w));
        return;
    }
    ASSERT_TRUE(set_pos(w, 0, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_SHOW));
    EXPECT_TRUE(maximized(w));
    SWP pos{};
    ASSERT_TRUE(api.winQueryWindowPos(w, &pos));
    EXPECT_TRUE(pos.fl & SWP_MAXIMIZE);
    ASSERT_TRUE(set_pos(w, 0, 0, 0, 0, 0, SWP_RESTORE | SWP_SHOW));
    EXPECT_EQ(net_state(w).find("MAXIMIZED"), npos);
}

void DesktopActions::move_and_size_keep_the_bottom_left_corner() {
    struct Case {
        std::vector<std::string> argv;
        std::string title;
        LONG px, py, cx, cy;
        bool exactSize;  // false: the client rounds (xterm) or refuses (a fixed dialog) it
        bool dialog;     // floats even under a tiling manager
    };
    const Case cases[] = {
        {{TEST_CLIENT, "-title", "plain"}, "plain", 120, 200, 400, 300, true, false},
        {{TEST_CLIENT, "-title", "static", "-static-gravity"},
         "static",
         120,
         200,
         400,
         300,
         true,
         false},
        {{"xterm", "-T", "rows", "-e", "cat"}, "rows", 100, 100, 500, 300, false, false},
        // Qt, with static gravity.
        {{"qterminal", "--title", "qt rows"}, "qt rows", 130, 90, 500, 300, false, false},
        {{"zenity", "--info", "--text", "fixed", "--title", "fixed"},
         "fixed",
         150,
         80,
         500,
         300,
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        x.spawn(c.argv);
        unsigned long w = taken(x.wait_window(c.title));
        ASSERT_NE(w, 0u);
        Corner before = corner_of(x, w);
        if (tiling() && !c.dialog) {
            expect_refused(w, SWP_MOVE | SWP_SIZE, c.px, c.py, c.cx, c.cy);
            Corner after = corner_of(x, w);
            EXPECT_EQ(after.left, before.left);
            EXPECT_EQ(after.bottom, before.bottom);
            continue;
        }
        ASSERT_TRUE(set_pos(w, 0, c.px, c.py, c.cx, c.cy, SWP_MOVE | SWP_SIZE));
        Corner now = corner_of(x, w);
        EXPECT_NEAR(now.left, c.px, 1);
        EXPECT_NEAR(now.bottom, c.py, 1);
        if (c.exactSize) {
            EXPECT_EQ(now.width, c.cx);
            EXPECT_EQ(now.height, c.cy);
        }
        SWP pos{};
        ASSERT_TRUE(api.winQueryWindowPos(w, &pos));
        EXPECT_NEAR(pos.x, c.px, 1);
        EXPECT_NEAR(pos.y, c.py, 1);
        EXPECT_EQ(pos.cx, now.width);
        EXPECT_EQ(pos.cy, now.height);
    }
}

void DesktopActions::size_alone_keeps_the_bottom_left_corner() {
    if (tiling()) return;
    unsigned long w = new_client("grow me");
    ASSERT_TRUE(set_pos(w, 0, 100, 100, 300, 200, SWP_MOVE | SWP_SIZE));
    ASSERT_TRUE(set_pos(w, 0, 0, 0, 350, 260, SWP_SIZE));
    Corner now = corner_of(x, w);
    EXPECT_EQ(now.left, 100);
    EXPECT_EQ(now.bottom, 100);
    EXPECT_EQ(now.width, 350);
    EXPECT_EQ(now.height, 260);
}

void DesktopActions::client_side_decorations_are_not_part_of_the_frame() {
    if (tiling()) return;
    // As GTK announces its shadow: left, right, top, bottom.
    unsigned long w = new_client("drawn frame", {"-gtk-frame", "26,26,23,29", "-size", "300x200"});
    ASSERT_NE(w, 0u);
    SWP pos{};
    ASSERT_TRUE(api.winQueryWindowPos(w, &pos));
    const Margin margin{26, 26, 23, 29};
    Corner visible = corner_of(x, w, margin);
    EXPECT_EQ(pos.cx, visible.width);
    EXPECT_EQ(pos.cy, visible.height);
    ASSERT_TRUE(set_pos(w, 0, 40, 60, pos.cx, pos.cy, SWP_MOVE | SWP_SIZE));
    visible = corner_of(x, w, margin);
    EXPECT_NEAR(visible.left, 40, 1);
    EXPECT_NEAR(visible.bottom, 60, 1);
    EXPECT_EQ(visible.width, pos.cx);
}

void DesktopActions::stacking_top_and_bottom() {
    if (tiling()) return;
    unsigned long a = new_client("stack a");
    unsigned long b = new_client("stack b");
    ASSERT_NE(a * b, 0u);
    long ms = 0;
    ASSERT_TRUE(set_pos(a, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER, &ms));
    EXPECT_TRUE(above(a, b));
    EXPECT_LT(ms, 1000);
    ASSERT_TRUE(set_pos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER, &ms));
    EXPECT_TRUE(above(b, a));
    EXPECT_LT(ms, 1000);
}

void DesktopActions::stacking_within_the_layer() {
    if (tiling()) return;
    unsigned long plain = new_client("plain one");
    unsigned long onTop = new_client("kept above", {"-above"});
    unsigned long owner = new_client("owner", {"-dialog"});
    unsigned long dialog = taken(x.wait_window("owner dialog"));
    ASSERT_NE(plain * onTop * owner * dialog, 0u);
    ASSERT_TRUE(set_pos(plain, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER));
    // The top of the normal layer, under the window kept above and its own
    // dialog: done at once, not after the whole wait.
    long ms = 0;
    EXPECT_TRUE(set_pos(owner, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER, &ms));
    EXPECT_LT(ms, 1000);
    EXPECT_TRUE(above(owner, plain));
    EXPECT_TRUE(above(dialog, owner));
    EXPECT_TRUE(set_pos(owner, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER, &ms));
    EXPECT_LT(ms, 1000);
    EXPECT_TRUE(above(plain, owner));
}

void DesktopActions::activate_on_another_desktop() {
    auto desktops = [this] {
        std::string n = root("_NET_NUMBER_OF_DESKTOPS");
        return n.find("= ") == npos ? 0 : std::atoi(n.c_str() + n.find("= ") + 2);
    };
    if (desktops() < 2) x.run("wmctrl -n 2");
    if (!eventually([&] { return desktops() >= 2; }, 1000)) return;  // one desktop only
    unsigned long w = new_client("far away");
    ASSERT_NE(w, 0u);
    x.run("wmctrl -i -r " + hex(w) + " -t 1");
    ASSERT_TRUE(eventually([&] { return x.xprop(w, "_NET_WM_DESKTOP").find("= 1") != npos; }));
    // Not shown, yet not minimized either.
    SWP pos{};
    ASSERT_TRUE(api.winQueryWindowPos(w, &pos));
    EXPECT_FALSE(pos.fl & SWP_MINIMIZE);
    long ms = 0;
    EXPECT_TRUE(set_pos(w, 0, 0, 0, 0, 0, SWP_RESTORE | SWP_SHOW, &ms));
    EXPECT_LT(ms, 1000);
    EXPECT_TRUE(set_pos(w, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER, &ms));
    EXPECT_LT(ms, 1000);
    EXPECT_NE(x.xprop(w, "_NET_WM_DESKTOP").find("= 1"), npos);
    // The whole command; its time is mostly the process table's, so the
    // desktop's part is timed on the call alone below.
    EXPECT_EQ(x.run(tool_exit_code("/AC \"far away\"")), "0\n");
    EXPECT_NE(root("_NET_CURRENT_DESKTOP").find("= 1"), npos);
    EXPECT_NE(root("_NET_ACTIVE_WINDOW").find("# " + hex(w)), npos) << root("_NET_ACTIVE_WINDOW");
    x.run("wmctrl -s 0");
    ASSERT_TRUE(eventually([&] { return root("_NET_CURRENT_DESKTOP").find("= 0") != npos; }));
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(api.winFocusChange(HWND_DESKTOP, w, 0));
    EXPECT_LT(elapsed_ms(start), 1000);
    EXPECT_NE(root("_NET_CURRENT_DESKTOP").find("= 1"), npos);
    x.run("wmctrl -s 0");
}

void DesktopActions::focus_goes_to_the_window() {
    unsigned long a = new_client("focus a");
    unsigned long b = new_client("focus b");
    ASSERT_NE(a * b, 0u);
    for (unsigned long w : {a, b}) {
        ASSERT_TRUE(api.winFocusChange(HWND_DESKTOP, w, 0));
        EXPECT_NE(root("_NET_ACTIVE_WINDOW").find("# " + hex(w)), npos);
    }
}

void DesktopActions::close_asks_the_client() {
    pid_t closing = 0, stubborn = 0;
    unsigned long a = new_client("close me", {}, &closing);
    unsigned long b = new_client("ignore close", {"-ignore-close"}, &stubborn);
    ASSERT_NE(a * b, 0u);
    EXPECT_TRUE(api.winPostMsg(a, WM_QUIT, 0, 0));
    EXPECT_TRUE(api.winPostMsg(a, WM_SYSCOMMAND, SC_CLOSE, 0));
    EXPECT_TRUE(api.winPostMsg(b, WM_SYSCOMMAND, SC_CLOSE, 0));
    EXPECT_TRUE(eventually([closing] { return waitpid(closing, nullptr, WNOHANG) == closing; }));
    EXPECT_EQ(waitpid(stubborn, nullptr, WNOHANG), 0);
    EXPECT_NE(x.wait_window("ignore close", 100), 0u);
}

void DesktopActions::switch_entry_visibility_toggles_skip_taskbar() {
    unsigned long w = new_client("task list");
    ASSERT_NE(w, 0u);
    SWCNTRL c{};
    c.uchVisibility = SWL_INVISIBLE;
    if (tiling()) {
        // i3 keeps no task bar and takes no such state.
        auto start = std::chrono::steady_clock::now();
        EXPECT_NE(api.winChangeSwitchEntry(w, &c), 0u);
        EXPECT_LT(elapsed_ms(start), kRefusalMs);
        return;
    }
    EXPECT_EQ(api.winChangeSwitchEntry(w, &c), 0u);
    EXPECT_NE(net_state(w).find("SKIP_TASKBAR"), npos);
    SWENTRY e{};
    ASSERT_TRUE(entry(w, &e));
    EXPECT_EQ(e.swctl.uchVisibility, SWL_INVISIBLE);
    c.uchVisibility = SWL_VISIBLE;
    EXPECT_EQ(api.winChangeSwitchEntry(w, &c), 0u);
    EXPECT_EQ(net_state(w).find("SKIP_TASKBAR"), npos);
}

void DesktopActions::hide_and_show() {
    unsigned long w = new_client("hide and show");
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(set_pos(w, 0, 0, 0, 0, 0, SWP_HIDE));
    EXPECT_FALSE(geometry_of(x, w).viewable);
    EXPECT_FALSE(normal(w));
    ASSERT_TRUE(set_pos(w, 0, 0, 0, 0, 0, SWP_SHOW));
    EXPECT_TRUE(eventually([&] { return geometry_of(x, w).viewable; }));
    if (tiling()) return;
    // Maximizing a hidden window sets its state before it is mapped again.
    ASSERT_TRUE(set_pos(w, 0, 0, 0, 0, 0, SWP_HIDE));
    ASSERT_TRUE(set_pos(w, 0, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_SHOW));
    EXPECT_TRUE(maximized(w));
    EXPECT_TRUE(geometry_of(x, w).viewable);
}

TEST_P(DesktopActions, EveryActionInOneGo) {
    REQUIRE_PROGRAMS("zenity", "qterminal");
    using Case = void (DesktopActions::*)();
    const std::pair<const char*, Case> cases[] = {
        {"minimize and restore", &DesktopActions::minimize_and_restore},
        {"maximize and restore", &DesktopActions::maximize_and_restore},
        {"move and size", &DesktopActions::move_and_size_keep_the_bottom_left_corner},
        {"size alone", &DesktopActions::size_alone_keeps_the_bottom_left_corner},
        {"client-side decorations",
         &DesktopActions::client_side_decorations_are_not_part_of_the_frame},
        {"stacking", &DesktopActions::stacking_top_and_bottom},
        {"stacking within the layer", &DesktopActions::stacking_within_the_layer},
        {"activate on another desktop", &DesktopActions::activate_on_another_desktop},
        {"focus", &DesktopActions::focus_goes_to_the_window},
        {"close", &DesktopActions::close_asks_the_client},
        {"task list", &DesktopActions::switch_entry_visibility_toggles_skip_taskbar},
        {"hide and show", &DesktopActions::hide_and_show},
    };
    std::size_t kept = x.children.size();
    for (const auto& [name, run] : cases) {
        SCOPED_TRACE(std::string(GetParam()) + ": " + name);
        (this->*run)();
        stop_children(&x.children, kept);
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, DesktopActions,
                         ::testing::Values("openbox", "metacity", "icewm", "fluxbox", "xfwm4", "i3",
                                           "kwin_x11"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
