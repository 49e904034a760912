// The generic wlroots desktop against sway with its IPC out of reach, which
// then offers only the foreign-toplevel protocol; results read with swaymsg.
#include <sys/wait.h>

#include "wayland_fixture.h"

namespace {

using nlohmann::json;

class WlrootsDesktop : public WaylandTest {
protected:
    void SetUp() override { start_sway(false); }
};

TEST_F(WlrootsDesktop, ListsTitlesWithHandlesThatHoldAcrossConnections) {
    pid_t alpha = start_foot(w, "alpha");
    pid_t beta = start_foot(w, "beta");
    ASSERT_FALSE(w.wait_view(alpha).is_null());
    ASSERT_FALSE(w.wait_view(beta).is_null());
    initialize();
    SWENTRY a, b;
    ASSERT_TRUE(entry("alpha", &a));
    ASSERT_TRUE(entry("beta", &b));
    // The protocol tells no pid, and so no session either.
    EXPECT_EQ(a.swctl.idProcess, 0u);
    EXPECT_EQ(a.swctl.bProgType, PROG_PM);
    EXPECT_EQ(a.swctl.hwnd & 0xC0000000u, 0xC0000000u);
    EXPECT_NE(a.swctl.hwnd, b.swctl.hwnd);
    api.winTerminate(hab);
    initialize();
    SWENTRY again;
    ASSERT_TRUE(entry("alpha", &again));
    EXPECT_EQ(again.swctl.hwnd, a.swctl.hwnd);
    SWP swp{};
    ASSERT_TRUE(api.winQueryWindowPos(a.swctl.hwnd, &swp));
    EXPECT_EQ(swp.cx, 0);
}

TEST_F(WlrootsDesktop, ActivateAndCloseReachTheCompositor) {
    pid_t alpha = start_foot(w, "alpha");
    ASSERT_FALSE(w.wait_view(alpha).is_null());
    pid_t beta = start_foot(w, "beta");
    ASSERT_TRUE(eventually([&] { return w.focused(beta); }));
    initialize();
    SWENTRY a, b;
    ASSERT_TRUE(entry("alpha", &a));
    ASSERT_TRUE(entry("beta", &b));
    EXPECT_TRUE(api.winFocusChange(HWND_DESKTOP, a.swctl.hwnd, 0));
    EXPECT_TRUE(w.focused(alpha));
    EXPECT_TRUE(api.winPostMsg(b.swctl.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0));
    EXPECT_TRUE(eventually([beta] { return waitpid(beta, nullptr, WNOHANG) == beta; }));
}

TEST_F(WlrootsDesktop, WhatTheProtocolCannotDoIsSaid) {
    pid_t alpha = start_foot(w, "alpha");
    json before = w.wait_view(alpha);
    ASSERT_FALSE(before.is_null());
    initialize();
    SWENTRY a;
    ASSERT_TRUE(entry("alpha", &a));
    const std::string line = "error: the desktop (wlroots) has no means for this action.\r\n";
    std::string said;
    for (ULONG fl : {SWP_MOVE | SWP_SIZE, SWP_HIDE, SWP_ZORDER}) {
        SCOPED_TRACE(fl);
        BOOL done = TRUE;
        said += stderr_of(
            [&] { done = api.winSetWindowPos(a.swctl.hwnd, HWND_TOP, 5, 5, 200, 200, fl); });
        EXPECT_FALSE(done);
        EXPECT_EQ(api.winGetLastError(hab), ERROR_NOT_SUPPORTED);
    }
    EXPECT_EQ(said, line);
    EXPECT_EQ(w.view_of(alpha)["rect"], before["rect"]);
}

// sway takes minimize requests through the protocol and ignores them: the
// call fails once the state did not come, rather than claim it held.
TEST_F(WlrootsDesktop, AnIgnoredRequestFails) {
    pid_t alpha = start_foot(w, "alpha");
    ASSERT_FALSE(w.wait_view(alpha).is_null());
    initialize();
    SWENTRY a;
    ASSERT_TRUE(entry("alpha", &a));
    EXPECT_FALSE(api.winSetWindowPos(a.swctl.hwnd, 0, 0, 0, 0, 0, SWP_MINIMIZE));
    EXPECT_EQ(api.winGetLastError(hab), PMERR_INVALID_PARAMETER);
    SWP swp{};
    ASSERT_TRUE(api.winQueryWindowPos(a.swctl.hwnd, &swp));
    EXPECT_EQ(swp.fl & SWP_MINIMIZE, 0u);
}

}  // namespace
