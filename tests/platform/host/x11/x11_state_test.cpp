// The keywords of today's desktops on a private X desktop: the application
// by WM_CLASS, the active window, moving to another virtual desktop, full
// screen and above, each read back with xprop; and a desktop without a
// window manager, which has no means for them.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "x11_fixture.h"

namespace {

constexpr auto npos = std::string::npos;

// Runs the tool on the fixture's display: what it printed, then "rc=N".
std::string tool_output(XDesktop& x, const std::string& args) {
    return x.run(std::string("env -u TASKHERD_SYSTEM LANG=C TASKHERD_LANGUAGE=eng ") +
                 TASKHERD_BINARY + " " + args + " 2>&1; echo rc=$?");
}

class StateOnOpenbox : public DesktopTest {
protected:
    std::string root(const std::string& property) {
        return x.run("xprop -root " + property + " 2>/dev/null");
    }
    std::string tool(const std::string& args) { return tool_output(x, args); }
    bool state_has(unsigned long w, const char* atom) {
        return x.xprop(w, "_NET_WM_STATE").find(atom) != npos;
    }
};

TEST_F(StateOnOpenbox, AppAndFocusedSelectAndJsonTellsThem) {
    unsigned long a = client("state a");
    unsigned long b = client("state b");
    ASSERT_NE(a * b, 0u);
    x.run("wmctrl -i -a " + hex(b));
    ASSERT_TRUE(eventually([&] { return root("_NET_ACTIVE_WINDOW").find(hex(b)) != npos; }));
    // WM_CLASS of the test client: instance test_client, class TestClient.
    std::string byClass = tool("/L /AP:testclient");
    EXPECT_NE(byClass.find("state a\n"), npos) << byClass;
    EXPECT_NE(byClass.find("state b\n"), npos);
    EXPECT_NE(tool("/L /AP:TEST_CLIENT").find("state a\n"), npos);
    EXPECT_NE(tool("/L /AP:test").find("rc=255"), npos);
    std::string focused = tool("/L /FO");
    EXPECT_NE(focused.find("state b\n"), npos) << focused;
    EXPECT_EQ(focused.find("state a\n"), npos);
    std::string json = tool("/L /J /FO");
    EXPECT_NE(json.find("\"title\":\"state b\",\"app\":\"TestClient\",\"workspace\":1,"
                        "\"focused\":true"),
              npos)
        << json;
}

// The blocking waits for the server's replies of one run of the tool.
int reply_waits(XDesktop& x, const std::string& args) {
    std::string log = "/tmp/taskherd-reply-waits-" + std::to_string(getpid());
    x.run(std::string("env -u TASKHERD_SYSTEM LANG=C strace -qq -e trace=poll -o ") + log + " " +
          TASKHERD_BINARY + " " + args + " >/dev/null 2>&1");
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(log.c_str());
    int n = 0;
    for (std::size_t at = text.find("events=POLLIN}"); at != npos;
         at = text.find("events=POLLIN}", at + 1)) {
        ++n;
    }
    return n;
}

// The fewest waits of a few runs: a loaded machine splits replies that come
// together into more waits, never fewer than the round trips made.
int fewest_reply_waits(XDesktop& x, const std::string& args) {
    int fewest = reply_waits(x, args);
    for (int i = 0; i < 2; ++i) fewest = std::min(fewest, reply_waits(x, args));
    return fewest;
}

// Naming the application or the focused window reads what it needs of every
// window with the listing: no more round trips than the listing alone (the
// count varies by a few with how the replies come in), where one round trip
// per window would add forty.
TEST_F(StateOnOpenbox, SelectingByAppOrFocusTakesTheListingsRoundTrips) {
    REQUIRE_PROGRAMS("strace");
    x.spawn({TEST_CLIENT, "-title", "many", "-count", "40"});
    ASSERT_NE(x.wait_window("many 40"), 0u);
    int listing = fewest_reply_waits(x, "/L");
    ASSERT_GT(listing, 0);
    for (const char* args : {"/L /AP:testclient", "/L /FO"}) {
        EXPECT_LE(fewest_reply_waits(x, args), listing + 10) << args;
    }
}

TEST_F(StateOnOpenbox, WorkspaceFullscreenAndAboveAreReadBack) {
    x.run("wmctrl -n 3");
    ASSERT_TRUE(eventually([&] { return root("_NET_NUMBER_OF_DESKTOPS").find("= 3") != npos; }));
    unsigned long w = client("state c");
    ASSERT_NE(w, 0u);
    std::string id = "/HW:" + hex(w);
    EXPECT_EQ(tool("/WO:3 " + id), "rc=0\n");
    EXPECT_NE(x.xprop(w, "_NET_WM_DESKTOP").find("= 2"), npos);
    EXPECT_EQ(tool("/WO:4 " + id), "error: Invalid value for parameter /WORKSPACE\r\nrc=87\n");
    EXPECT_NE(x.xprop(w, "_NET_WM_DESKTOP").find("= 2"), npos);
    EXPECT_EQ(tool("/WO:1 " + id), "rc=0\n");
    EXPECT_NE(x.xprop(w, "_NET_WM_DESKTOP").find("= 0"), npos);

    EXPECT_EQ(tool("/FU:ON " + id), "rc=0\n");
    EXPECT_TRUE(state_has(w, "_NET_WM_STATE_FULLSCREEN"));
    EXPECT_EQ(tool("/FU " + id), "rc=0\n");
    EXPECT_FALSE(state_has(w, "_NET_WM_STATE_FULLSCREEN"));
    EXPECT_EQ(tool("/AB " + id), "rc=0\n");
    EXPECT_TRUE(state_has(w, "_NET_WM_STATE_ABOVE"));
    EXPECT_NE(tool("/L /J " + id).find("\"above\":true"), npos);
    EXPECT_EQ(tool("/AB:OFF " + id), "rc=0\n");
    EXPECT_FALSE(state_has(w, "_NET_WM_STATE_ABOVE"));
}

TEST_F(StateOnOpenbox, CloseWaitsUntilTheWindowIsGone) {
    unsigned long w = client("state d");
    ASSERT_NE(w, 0u);
    EXPECT_EQ(tool("/C /GO \"state d\""), "rc=0\n");
    EXPECT_EQ(x.run("wmctrl -l").find("state d"), npos);
    EXPECT_EQ(tool("/Q /GO \"state d\""), "rc=0\n");
}

class StateWithoutManager : public DesktopTest {
protected:
    std::string window_manager() override { return ""; }
};

// Without a window manager nobody keeps these states: each action says so
// and fails.
TEST_F(StateWithoutManager, ActionsSayTheDesktopHasNoMeans) {
    x.spawn({TEST_CLIENT, "-title", "bare"});
    ASSERT_TRUE(eventually([&] { return tool_output(x, "/Q bare") == "rc=0\n"; }));
    for (const char* action : {"/WO:1", "/FU:ON", "/AB:ON"}) {
        EXPECT_EQ(tool_output(x, std::string(action) + " bare"),
                  "error: the desktop (x11) has no means for this action.\r\nrc=50\n")
            << action;
    }
}

}  // namespace
