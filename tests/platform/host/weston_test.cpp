// weston offers other programs no window list: the tool says that PM is not
// there, and falls back to the X programs (with one warning) where it can.
#include "wayland_fixture.h"

namespace {

class Weston : public WaylandTest {
protected:
    void SetUp() override {
        REQUIRE_PROGRAMS("weston", "wayland-info");
        std::string error;
        ASSERT_TRUE(w.start_weston(&error)) << error;
    }
};

TEST_F(Weston, WithoutAnyWindowListThePmIsNotAvailable) {
    // Independently: weston announces no foreign-toplevel manager.
    EXPECT_EQ(w.run("wayland-info").find("zwlr_foreign_toplevel_manager_v1"), std::string::npos);
    EXPECT_EQ(tool("/V"), "error: Presentation Manager  not available\r\nrc=1\n");
}

TEST_F(Weston, XProgramsBesideItAreListedWithAWarning) {
    REQUIRE_PROGRAMS("Xvfb", "xlogo");
    XDesktop x;
    std::string error;
    ASSERT_TRUE(x.start("", &error)) << error;
    x.spawn({"xlogo"});
    std::string listing;
    bool listed = eventually([&] {
        listing = tool("/L", true, "DISPLAY=" + x.display);
        return listing.find("xlogo") != std::string::npos;
    }, 8000);
    x.stop();
    ASSERT_TRUE(listed) << listing;
    EXPECT_NE(listing.find("warning: no Wayland window list found; only X programs are visible.\r\n"),
              std::string::npos)
        << listing;
    EXPECT_TRUE(listing.ends_with("rc=0\n")) << listing;
}

}  // namespace
