// sway's get_tree reply read for its views: handles, frames, states.
#include <gtest/gtest.h>

#include "platform/host/desktop/sway/sway_tree.h"

namespace {

using taskherd::sway::sway_find;
using taskherd::sway::sway_parse_tree;
using taskherd::sway::SwayTree;
using taskherd::sway::SwayView;

// Two outputs' worth of tree: a tiled Wayland view beside a split container
// with an X view inside, a fullscreen floating view, and one view in the
// scratchpad.
constexpr const char* kTree = R"({
  "id": 1, "type": "root", "name": "root", "rect": {"x": 0, "y": 0, "width": 2560, "height": 720},
  "nodes": [
    {"id": 2147483647, "type": "output", "name": "__i3", "nodes": [
      {"id": 2147483646, "type": "workspace", "name": "__i3_scratch", "fullscreen_mode": 1,
       "nodes": [], "floating_nodes": [
        {"id": 9, "type": "floating_con", "name": "stowed", "pid": 900, "app_id": "foot",
         "window": null, "fullscreen_mode": 0,
         "rect": {"x": 10, "y": 30, "width": 300, "height": 200},
         "deco_rect": {"x": 0, "y": 0, "width": 300, "height": 20}, "nodes": []}]}]},
    {"id": 3, "type": "output", "name": "HEADLESS-1", "nodes": [
      {"id": 4, "type": "workspace", "name": "1", "fullscreen_mode": 1, "nodes": [
        {"id": 5, "type": "con", "name": "editor", "pid": 500, "app_id": "gedit",
         "window": null, "focused": true, "fullscreen_mode": 0,
         "rect": {"x": 0, "y": 25, "width": 640, "height": 695},
         "deco_rect": {"x": 0, "y": 0, "width": 640, "height": 25}, "nodes": []},
        {"id": 6, "type": "con", "name": null, "layout": "splitv",
         "rect": {"x": 640, "y": 0, "width": 640, "height": 720}, "nodes": [
          {"id": 7, "type": "con", "name": "xterm", "pid": 700, "app_id": null,
           "window": 4194311, "fullscreen_mode": 0,
           "rect": {"x": 640, "y": 25, "width": 640, "height": 695},
           "deco_rect": {"x": 0, "y": 0, "width": 640, "height": 25}, "nodes": []}]}],
       "floating_nodes": [
        {"id": 8, "type": "floating_con", "name": "video", "pid": 800, "app_id": "mpv",
         "window": null, "fullscreen_mode": 1,
         "rect": {"x": 0, "y": 0, "width": 1280, "height": 720},
         "deco_rect": {"x": 0, "y": 0, "width": 0, "height": 0}, "nodes": []}]}]}]
})";

// What one view of kTree must read as. The frame is the rect grown upward by the title bar's
// height from deco_rect: "stowed" has y 30 and height 200 under a bar of 20, which gives top 10
// and height 220.
struct ViewCase {
    ULONG handle;
    const char* title;
    PID pid;
    LONG left, top, width, height;
    // A view's own fullscreen_mode of 1 reads as maximized; the same mode on its workspace does
    // not count, as "editor" shows. Hidden marks the view in the scratchpad.
    bool maximized, hidden, floating, focused;
};

// The cases stand in the order of the walk: depth first, with a workspace's nodes before its
// floating_nodes. A Wayland view's handle is its container id with the top bit set, 9 giving
// 0x80000009, while an X view keeps its X window id, 4194311.
TEST(SwayTree, ViewsCarryHandleFrameAndState) {
    SwayTree tree;
    ASSERT_TRUE(sway_parse_tree(kTree, &tree));
    // The screen size is that of the root's rect.
    EXPECT_EQ(tree.width, 2560);
    EXPECT_EQ(tree.height, 720);
    // The split container holds no client and is no view.
    const ViewCase cases[] = {
        {0x80000009, "stowed", 900, 10, 10, 300, 220, false, true, true, false},
        {0x80000005, "editor", 500, 0, 0, 640, 720, false, false, false, true},
        {4194311, "xterm", 700, 640, 0, 640, 720, false, false, false, false},
        {0x80000008, "video", 800, 0, 0, 1280, 720, true, false, true, false},
    };
    // This has to stop the test on a mismatch, since the loop indexes tree.views by the position
    // of the case.
    ASSERT_EQ(tree.views.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const ViewCase& c = cases[i];
        const SwayView& v = tree.views[i];
        SCOPED_TRACE(c.title);
        EXPECT_EQ(v.window.handle, c.handle);
        EXPECT_EQ(v.window.title, c.title);
        EXPECT_EQ(v.window.pid, c.pid);
        EXPECT_TRUE(v.window.hasGeometry);
        EXPECT_EQ(v.window.left, c.left);
        EXPECT_EQ(v.window.top, c.top);
        EXPECT_EQ(v.window.width, c.width);
        EXPECT_EQ(v.window.height, c.height);
        EXPECT_EQ(v.window.maximized, c.maximized);
        EXPECT_EQ(v.window.hidden, c.hidden);
        // Even the scratchpad view is hidden rather than minimized.
        EXPECT_FALSE(v.window.minimized);
        EXPECT_EQ(v.floating, c.floating);
        EXPECT_EQ(v.focused, c.focused);
        // The addresses are compared: sway_find points into tree.views itself, so its result lasts
        // only as long as that vector is left unchanged.
        EXPECT_EQ(sway_find(tree, c.handle), &v);
    }
    // The X view's handle does not contain its container id, so conId has to carry the 7
    // separately.
    EXPECT_EQ(tree.views[2].conId, 7);
    // This would be the handle of split container 6, which must not be found because it is no
    // view.
    EXPECT_EQ(sway_find(tree, 0x80000006), nullptr);
}

TEST(SwayTree, WhatIsNoTreeIsRefused) {
    SwayTree tree;
    // Besides empty and cut-off texts, this covers valid JSON of the wrong shape: an array, and an
    // object whose type is not root. The last text has the right type but lacks its closing brace.
    for (const char* reply : {"", "[", "[]", R"({"type": "output"})", "{\"type\": \"root\""}) {
        EXPECT_FALSE(sway_parse_tree(reply, &tree)) << reply;
    }
}

}  // namespace
