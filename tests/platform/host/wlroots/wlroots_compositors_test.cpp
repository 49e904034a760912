// The generic wlroots desktop on labwc, headless, side by side with wlrctl, a foreign-toplevel
// client of its own: every window wlrctl lists, we list, and every action wlrctl carries out on a
// compositor, we carry out there too, each read back with wlrctl.
#include <sys/wait.h>

#include <sstream>

#include "wayland_fixture.h"

namespace {

struct Compositor {
    const char* name;
    std::vector<std::string> argv;
};

class WlrootsCompositor : public WaylandTest, public ::testing::WithParamInterface<Compositor> {
protected:
    void SetUp() override {
        REQUIRE_PROGRAMS(GetParam().name, "wlrctl", "foot", "wayland-info");
        std::string error;
        ASSERT_TRUE(w.start_wlroots(GetParam().argv, &error)) << error;
        unsetenv("DISPLAY");
        unsetenv("SWAYSOCK");
        setenv("TASKHERD_DESKTOP", "wlroots", 1);
        for (const auto& [k, v] : w.env(false)) setenv(k.c_str(), v.c_str(), 1);
        host_desktop_fill(api);
    }
    void TearDown() override {
        unsetenv("TASKHERD_DESKTOP");
        WaylandTest::TearDown();
    }
    // wlrctl's answer: true when it exits 0.
    bool wlrctl(const std::string& args) {
        return w.run("wlrctl toplevel " + args + " >/dev/null 2>&1 && echo yes") == "yes\n";
    }
    bool has_state(const std::string& title, const std::string& state) {
        return eventually([&] { return wlrctl("find title:" + title + " state:" + state); }, 2000);
    }
    // Our titles, sorted, beside wlrctl's ("app_id: title" a line).
    std::vector<std::string> our_titles() {
        std::vector<std::string> out;
        for (const SWENTRY& e : list()) out.emplace_back(e.swctl.szSwtitle);
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<std::string> wlrctl_titles() {
        std::istringstream in(w.run("wlrctl toplevel list"));
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) {
            std::size_t at = line.find(": ");
            if (at != std::string::npos) out.push_back(line.substr(at + 2));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    HWND handle(const std::string& title) {
        SWENTRY e;
        return entry(title, &e) ? e.swctl.hwnd : 0;
    }
};

TEST_P(WlrootsCompositor, ListsWhatWlrctlLists) {
    start_foot(w, "alpha");
    start_foot(w, "beta");
    ASSERT_TRUE(eventually([&] { return wlrctl_titles().size() == 2; }, 8000))
        << w.run("wlrctl toplevel list");
    initialize();
    EXPECT_TRUE(eventually([&] { return our_titles() == wlrctl_titles(); }, 4000));
    EXPECT_EQ(our_titles(), wlrctl_titles());
}

// Each action as wlrctl asks for it and as we do, on a window of its own;
// the state read back with wlrctl. What the compositor ignores for wlrctl
// it may ignore for us, but then our call must fail.
TEST_P(WlrootsCompositor, CarriesOutWhatWlrctlCarriesOut) {
    struct Action {
        const char* wlrctl;  // its action
        const char* state;   // the state it leads to
        ULONG fl;            // ours, through WinSetWindowPos
    };
    // wlrctl 0.2 finds no labwc window by state:maximized, not even one it
    // maximized itself: maximizing is left out of this table.
    const Action actions[] = {{"minimize", "minimized", SWP_MINIMIZE}};
    for (const Action& a : actions) {
        SCOPED_TRACE(a.wlrctl);
        std::string peer = std::string("peer-") + a.wlrctl, ours = std::string("ours-") + a.wlrctl;
        start_foot(w, peer);
        start_foot(w, ours);
        ASSERT_TRUE(eventually([&] { return wlrctl("find title:" + ours); }, 8000));
        wlrctl(std::string(a.wlrctl) + " title:" + peer);
        bool peerDid = has_state(peer, a.state);
        if (hab == 0) initialize();
        HWND h = handle(ours);
        ASSERT_NE(h, 0u);
        BOOL done = api.winSetWindowPos(h, 0, 0, 0, 0, 0, a.fl);
        bool held = has_state(ours, a.state);
        RecordProperty(std::string(GetParam().name) + "." + a.wlrctl,
                       std::string(peerDid ? "wlrctl:yes" : "wlrctl:no") +
                           (held ? " ours:yes" : " ours:no"));
        EXPECT_EQ(done != FALSE, held) << "wlrctl carried it out: " << peerDid;
        if (peerDid) {
            EXPECT_TRUE(held);
        }
    }
}

TEST_P(WlrootsCompositor, ActivatesAndClosesAsWlrctlDoes) {
    start_foot(w, "first");
    pid_t second = start_foot(w, "second");
    ASSERT_TRUE(eventually([&] { return wlrctl_titles().size() == 2; }, 8000));
    initialize();
    // Which window a compositor focuses as they map varies: each in turn.
    for (const char* title : {"first", "second", "first"}) {
        SCOPED_TRACE(title);
        EXPECT_TRUE(api.winFocusChange(HWND_DESKTOP, handle(title), 0));
        EXPECT_TRUE(has_state(title, "active"));
    }
    EXPECT_TRUE(api.winPostMsg(handle("second"), WM_SYSCOMMAND, SC_CLOSE, 0));
    EXPECT_TRUE(eventually([second] { return waitpid(second, nullptr, WNOHANG) == second; }));
}

// wayfire 0.9 wants a DRM device even headless, and does not start here.
INSTANTIATE_TEST_SUITE_P(Compositors, WlrootsCompositor,
                         ::testing::Values(Compositor{"labwc", {"labwc"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// cage offers no window list: as under weston, the tool says that PM is not
// there.
class Cage : public WaylandTest {};

TEST_F(Cage, WithoutAnyWindowListThePmIsNotAvailable) {
    REQUIRE_PROGRAMS("cage", "wayland-info");
    std::string error;
    ASSERT_TRUE(w.start_wlroots({"cage", "--", "sleep", "600"}, &error)) << error;
    EXPECT_EQ(w.run("wayland-info").find("zwlr_foreign_toplevel_manager_v1"), std::string::npos);
    EXPECT_EQ(tool("/V", false), "error: the Wayland compositor of " + w.socket +
                                     " offers other programs no window list; looked for: sway, "
                                     "kwin, gnome, wlroots (WAYLAND_DISPLAY=" +
                                     w.socket +
                                     "), x11 (DISPLAY=).\r\n"
                                     "error: Presentation Manager  not available\r\nrc=1\n");
}

}  // namespace
