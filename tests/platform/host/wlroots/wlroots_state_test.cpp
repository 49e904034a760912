// The keywords of today's desktops through the foreign-toplevel protocol
// alone (sway with its IPC out of reach): app_id, the activated window and
// full screen; workspace and above refused. Results read with swaymsg.
#include "wayland_fixture.h"

namespace {

constexpr auto npos = std::string::npos;

class WlrootsState : public WaylandTest {
protected:
    void SetUp() override { start_sway(false); }
};

TEST_F(WlrootsState, AppFocusAndFullscreenWorkTheRestIsRefused) {
    pid_t alpha = start_foot(w, "alpha");
    ASSERT_FALSE(w.wait_view(alpha).is_null());
    pid_t beta = start_foot(w, "beta");
    ASSERT_TRUE(eventually([&] { return w.focused(beta); }));
    EXPECT_EQ(tool("/Q /AP:Alpha", false), "rc=0\n");
    std::string focused = tool("/L /FO", false);
    EXPECT_NE(focused.find("\nbeta\n"), npos) << focused;
    EXPECT_EQ(focused.find("alpha"), npos);
    std::string listing = tool("/L /J /AP:alpha", false);
    EXPECT_NE(listing.find("\"app\":\"alpha\",\"workspace\":null,\"focused\":false"), npos)
        << listing;
    EXPECT_EQ(tool("/FU:ON /AP:alpha", false), "rc=0\n");
    EXPECT_EQ(w.view_of(alpha)["fullscreen_mode"], 1);
    EXPECT_EQ(tool("/FU /AP:alpha", false), "rc=0\n");
    EXPECT_EQ(w.view_of(alpha)["fullscreen_mode"], 0);
    const std::string refused =
        "error: the desktop (wlroots) has no means for this action.\r\nrc=50\n";
    EXPECT_EQ(tool("/WO:2 /AP:alpha", false), refused);
    EXPECT_EQ(tool("/AB:ON /AP:alpha", false), refused);
    EXPECT_EQ(w.view_of(alpha)["workspace"], "1");
}

}  // namespace
