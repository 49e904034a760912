// weston offers other programs no window list: the tool says so, and falls
// back to the X programs (with one warning) where it can.
#include <unistd.h>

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

TEST_F(Weston, WithoutAnyWindowListTheToolSaysSo) {
    // Independently: weston announces no foreign-toplevel manager.
    EXPECT_EQ(w.run("wayland-info").find("zwlr_foreign_toplevel_manager_v1"), std::string::npos);
    EXPECT_EQ(tool("/V"), "error: the Wayland compositor of " + w.socket +
                              " offers other programs no window list; looked for: sway, kwin, "
                              "gnome, wlroots (WAYLAND_DISPLAY=" +
                              w.socket +
                              "), x11 (DISPLAY=).\r\n"
                              "error: Presentation Manager  not available\r\nrc=1\n");
}

TEST_F(Weston, XProgramsBesideItAreListedWithAWarning) {
    REQUIRE_PROGRAMS("Xvfb", "xlogo");
    XDesktop x;
    std::string error;
    ASSERT_TRUE(x.start("", &error)) << error;
    x.spawn({"xlogo"});
    std::string display = "DISPLAY=" + x.display;
    std::string listing;
    bool listed = eventually(
        [&] {
            listing = tool("/L", true, display);
            return listing.find("xlogo") != std::string::npos;
        },
        8000);
    // A command that reads no window list has nothing to warn about.
    std::string lookup = tool("/Q /E:no-such-program", true, display);
    x.stop();
    ASSERT_TRUE(listed) << listing;
    const std::string warning =
        "warning: no Wayland window list found; only X programs are visible.\r\n";
    std::size_t at = listing.find(warning);
    EXPECT_NE(at, std::string::npos) << listing;
    EXPECT_EQ(listing.find(warning, at + 1), std::string::npos) << listing;
    EXPECT_TRUE(listing.ends_with("rc=0\n")) << listing;
    EXPECT_EQ(lookup.find("warning"), std::string::npos) << lookup;
}

// A KWin without its scripting interface (here a stand-in that owns KWin's
// bus name and serves nothing) is passed over: the X programs are listed,
// with the warning, rather than no list at all.
TEST_F(Weston, ABusNameWithoutScriptingFallsBackToXWithTheWarning) {
    REQUIRE_PROGRAMS("Xvfb", "xlogo", "dbus-daemon");
    std::string bus = "unix:path=" + w.root + "/bus";
    w.spawn({"dbus-daemon", "--session", "--nofork", "--address=" + bus});
    ASSERT_TRUE(eventually([&] { return access((w.root + "/bus").c_str(), F_OK) == 0; }));
    std::string ready = w.root + "/ready";
    w.spawn({"sh", "-c", std::string(BUS_NAME_HOLDER) + " org.kde.KWin > " + ready},
            {{"DBUS_SESSION_BUS_ADDRESS", bus}});
    ASSERT_TRUE(eventually([&] { return w.run("cat " + ready) == "ready\n"; }));
    XDesktop x;
    std::string error;
    ASSERT_TRUE(x.start("", &error)) << error;
    x.spawn({"xlogo"});
    std::string vars = "DISPLAY=" + x.display + " DBUS_SESSION_BUS_ADDRESS=" + bus;
    std::string listing;
    bool listed = eventually(
        [&] {
            listing = tool("/L", true, vars);
            return listing.find("xlogo") != std::string::npos;
        },
        8000);
    x.stop();
    EXPECT_TRUE(listed) << listing;
    EXPECT_NE(listing.find("warning: no Wayland window list found; only X programs are "
                           "visible.\r\n"),
              std::string::npos)
        << listing;
    EXPECT_TRUE(listing.ends_with("rc=0\n")) << listing;
}

}  // namespace
