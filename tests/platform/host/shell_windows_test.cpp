// The JSON window list of the D-Bus desktops: handles, reading, and whether
// a request shows in the state read back.
#include "platform/host/desktop/shell/shell_windows.h"

#include <gtest/gtest.h>

namespace {

using taskherd::shell::shell_handle;
using taskherd::shell::shell_list_find;
using taskherd::shell::shell_list_parse;
using taskherd::shell::shell_request_shows;
using taskherd::shell::ShellList;
using taskherd::shell::ShellWindow;

// Checks the window list model without any desktop running: how a window gets its handle, how the
// JSON text becomes a ShellList, and whether a DesktopRequest already shows in such a list. The
// parse and request tests share one JSON text, so a changed number there changes the expectations
// of both. Handles tie the parts together: the parser derives them from "xid" and "id", and
// lookups and requests name windows by them.
TEST(ShellHandle, XWindowsKeepTheirIdAndWaylandWindowsGetTheTopBit) {
    EXPECT_EQ(shell_handle(0x1c00007, "{9c979447-a20c-41e9-8049-ad716cfb4775}"), 0x1c00007u);
    EXPECT_EQ(shell_handle(0, "1034694765"), 0x80000000u | 1034694765u);
    // A sequence number past 31 bits keeps its low bits.
    EXPECT_EQ(shell_handle(0, "2147483649"), 0x80000001u);
    // An id that is no number has no expected value here; its handle must only carry the top bit,
    // differ from that of the other id and come out the same when asked again.
    ULONG a = shell_handle(0, "{9c979447-a20c-41e9-8049-ad716cfb4775}");
    ULONG b = shell_handle(0, "{9b3c7285-59cf-48e5-a245-6e0665525adf}");
    EXPECT_NE(a & 0x80000000u, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, shell_handle(0, "{9c979447-a20c-41e9-8049-ad716cfb4775}"));
}

// "Editor" has xid 0, so its handle comes from id "7" as 0x80000007; "xterm" keeps its xid,
// 29360135 or 0x1c00007. The higher "stacking" is nearer the top. The request cases rely on Editor
// being neither minimized nor maximized and on xterm being both.
constexpr const char* kTwoWindows = R"({
  "screen": {"width": 1280, "height": 800},
  "windows": [
    {"id": "7", "xid": 0, "title": "Editor", "pid": 4711, "x": 10, "y": 20,
     "width": 300, "height": 200, "minimized": false, "maximized": false,
     "skipTaskbar": true, "stacking": 1, "active": true},
    {"id": "8", "xid": 29360135, "title": "xterm", "pid": 4712, "x": 0, "y": 0,
     "width": 640, "height": 480, "minimized": true, "maximized": true,
     "skipTaskbar": false, "stacking": 0, "active": false}
  ]})";

TEST(ShellListParse, ReadsEveryField) {
    ShellList list;
    ASSERT_TRUE(shell_list_parse(kTwoWindows, &list));
    EXPECT_EQ(list.screenWidth, 1280);
    EXPECT_EQ(list.screenHeight, 800);
    ASSERT_EQ(list.windows.size(), 2u);
    const ShellWindow& e = list.windows[0];
    EXPECT_EQ(e.id, "7");
    EXPECT_EQ(e.window.handle, 0x80000007u);
    EXPECT_EQ(e.window.title, "Editor");
    EXPECT_EQ(e.window.pid, 4711u);
    // The JSON says "skipTaskbar", the field says the opposite: true there reads as false here.
    EXPECT_FALSE(e.window.inTaskList);
    EXPECT_TRUE(e.window.hasGeometry);
    EXPECT_EQ(e.window.left, 10);
    EXPECT_EQ(e.window.top, 20);
    EXPECT_EQ(e.window.width, 300);
    EXPECT_EQ(e.window.height, 200);
    EXPECT_TRUE(e.active);
    const ShellWindow& x = list.windows[1];
    EXPECT_EQ(x.window.handle, 29360135u);
    EXPECT_TRUE(x.window.minimized);
    EXPECT_TRUE(x.window.maximized);
    // The lookup returns a pointer into the list it was given, hence the comparison of addresses;
    // a handle not in the list gives null.
    EXPECT_EQ(shell_list_find(list, 29360135u), &list.windows[1]);
    EXPECT_EQ(shell_list_find(list, 0x80000009u), nullptr);
}

TEST(ShellListParse, RefusesATitleNoWindowHas) {
    ShellList list;
    std::string title(65536, 'x');
    std::string text = "{\"windows\": [{\"id\": \"1\", \"title\": \"" + title + "\"}]}";
    EXPECT_TRUE(shell_list_parse(text, &list));
    // One more character makes the title 65537 long: 65536 is the longest one accepted.
    text.insert(text.find(title), "x");
    EXPECT_FALSE(shell_list_parse(text, &list));
}

TEST(ShellListParse, RefusesWhatIsNoList) {
    for (const char* text : {"", "[]", "{\"windows\": 3}", "{\"screen\": {}}",
                             "{\"windows\": [{\"title\": 5}]}", "{\"windows\": [{\"pid\": \"x\"}]}",
                             "{\"windows\": [ ", "{\"windows\": [{\"title\": \"no id\"}]}"}) {
        ShellList list;
        // A value no text here contains shows whether a refused parse wrote to the caller's list.
        list.screenWidth = 99;
        EXPECT_FALSE(shell_list_parse(text, &list)) << text;
        EXPECT_EQ(list.screenWidth, 99) << text;
    }
}

struct ShowsCase {
    const char* name;
    DesktopRequest request;
    bool shows;
};

class ShellRequestShows : public ::testing::TestWithParam<ShowsCase> {};

TEST_P(ShellRequestShows, AgainstTheListReadBack) {
    ShellList list;
    ASSERT_TRUE(shell_list_parse(kTwoWindows, &list));
    // A third window, below the first and not minimized.
    ShellWindow third = list.windows[0];
    // The copy keeps Editor's place and size, but needs a handle of its own to be found by a
    // request. Its stacking of 0 equals xterm's, which is minimized, so the order that counts is
    // Editor above this window.
    third.window.handle = 0x80000009u;
    third.stacking = 0;
    third.window.minimized = false;
    list.windows.push_back(third);
    // The 32 is the slack allowed for a size, in pixels.
    EXPECT_EQ(shell_request_shows(list, GetParam().request, 32), GetParam().shows);
}

constexpr ULONG kEditor = 0x80000007u, kXterm = 29360135u, kThird = 0x80000009u;

// With the slack of 32, Editor's 300x200 satisfies a request for 320x170, being 20 and 30 off, but
// not one for 333 wide, which is 33 off. A position has no slack: x 11 against 10 already fails. A
// handle that is not in the list never shows, whatever was asked.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShellRequestShows,
    ::testing::Values(
        ShowsCase{"MinimizedHolds", {kXterm, DESKTOP_MINIMIZE}, true},
        ShowsCase{"MinimizeNotYet", {kEditor, DESKTOP_MINIMIZE}, false},
        ShowsCase{"MaximizeNotYet", {kEditor, DESKTOP_MAXIMIZE | DESKTOP_SHOW}, false},
        // Maximized but still minimized is not what a maximize asks for.
        ShowsCase{"MaximizedButMinimized", {kXterm, DESKTOP_MAXIMIZE | DESKTOP_SHOW}, false},
        ShowsCase{"RestoreNotYet", {kXterm, DESKTOP_RESTORE}, false},
        ShowsCase{"UnminimizeNotYet", {kXterm, DESKTOP_UNMINIMIZE}, false},
        ShowsCase{"RestoreHolds", {kEditor, DESKTOP_RESTORE | DESKTOP_SHOW}, true},
        ShowsCase{"MoveHolds", {kEditor, DESKTOP_MOVE, 10, 20, 0, 0}, true},
        ShowsCase{"MoveOffByOne", {kEditor, DESKTOP_MOVE, 11, 20, 0, 0}, false},
        ShowsCase{"SizeWithinSlack", {kEditor, DESKTOP_SIZE, 0, 0, 320, 170}, true},
        ShowsCase{"SizeBeyondSlack", {kEditor, DESKTOP_SIZE, 0, 0, 333, 200}, false},
        // The minimized xterm does not count in the stacking.
        ShowsCase{"RaiseHolds", {kEditor, DESKTOP_RAISE}, true},
        ShowsCase{"RaiseNotYet", {kThird, DESKTOP_RAISE}, false},
        ShowsCase{"LowerNotYet", {kEditor, DESKTOP_LOWER}, false},
        ShowsCase{"GoneWindow", {0x80000010u, DESKTOP_SHOW}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
