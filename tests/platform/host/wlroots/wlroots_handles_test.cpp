// Handles for toplevels without a stable id: derived from what the window
// shows, clear of X ids and of sway's container handles.
#include <gtest/gtest.h>

#include <set>

#include "platform/host/desktop/wlroots/wlroots_handles.h"

namespace {

using taskherd::wlroots::toplevel_handles;

TEST(ToplevelHandles, FollowTheWindowNotItsPlaceInTheList) {
    std::vector<ULONG> alone = toplevel_handles({{"foot", "alpha"}});
    std::vector<ULONG> later = toplevel_handles({{"zenity", "beta"}, {"foot", "alpha"}});
    ASSERT_EQ(alone.size(), 1u);
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[1], alone[0]);
    EXPECT_NE(later[0], later[1]);
    // Application id and title are kept apart: "a" + "bc" is not "ab" + "c".
    EXPECT_NE(toplevel_handles({{"a", "bc"}})[0], toplevel_handles({{"ab", "c"}})[0]);
}

TEST(ToplevelHandles, TwinsGetDistinctHandlesInTheWaylandRange) {
    std::vector<ULONG> h = toplevel_handles({{"foot", "foot"}, {"foot", "foot"}, {"foot", "foot"}});
    EXPECT_EQ(std::set<ULONG>(h.begin(), h.end()).size(), 3u);
    EXPECT_EQ(h[0], toplevel_handles({{"foot", "foot"}})[0]);
    for (ULONG x : h) EXPECT_EQ(x & 0xC0000000u, 0xC0000000u) << std::hex << x;
}

}  // namespace
