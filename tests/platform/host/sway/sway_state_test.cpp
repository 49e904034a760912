// The keywords of today's desktops on a private headless sway: app_id, the
// focused view, moving to a workspace by number (made as sway makes it),
// full screen, and above refused; every change read back with swaymsg.
#include "wayland_fixture.h"

namespace {

using nlohmann::json;

constexpr auto npos = std::string::npos;

class SwayState : public WaylandTest {
protected:
    void SetUp() override { start_sway(true); }
};

TEST_F(SwayState, AppAndFocusedSelect) {
    pid_t alpha = start_foot(w, "alpha");
    ASSERT_FALSE(w.wait_view(alpha).is_null());
    pid_t beta = start_foot(w, "beta");
    ASSERT_TRUE(eventually([&] { return w.focused(beta); }));
    EXPECT_EQ(tool("/Q /AP:ALPHA"), "rc=0\n");
    EXPECT_EQ(tool("/Q /AP:alp"),
              "error: specified program/process could not be found.\r\nrc=255\n");
    std::string focused = tool("/L /FO");
    EXPECT_NE(focused.find("\nbeta\n"), npos) << focused;
    EXPECT_EQ(focused.find("alpha"), npos);
    std::string listing = tool("/L /J /AP:beta");
    EXPECT_NE(listing.find("\"app\":\"beta\",\"workspace\":1,\"focused\":true"), npos) << listing;
}

TEST_F(SwayState, WorkspaceAndFullscreenAreReadBackAboveIsRefused) {
    pid_t foot = start_foot(w, "alpha");
    ASSERT_FALSE(w.wait_view(foot).is_null());
    EXPECT_EQ(tool("/WO:4 /AP:alpha"), "rc=0\n");
    EXPECT_EQ(w.view_of(foot)["workspace"], "4");
    EXPECT_EQ(tool("/FU:ON /AP:alpha"), "rc=0\n");
    EXPECT_EQ(w.view_of(foot)["fullscreen_mode"], 1);
    EXPECT_EQ(tool("/FU /AP:alpha"), "rc=0\n");
    EXPECT_EQ(w.view_of(foot)["fullscreen_mode"], 0);
    EXPECT_EQ(tool("/AB:ON /AP:alpha"),
              "error: the desktop (sway) has no means for this action.\r\nrc=50\n");
    EXPECT_EQ(w.view_of(foot)["sticky"], false);
}

}  // namespace
