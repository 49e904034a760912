// Presentation Manager on the simulated window list: reading the switch list,
// window positions and their changes, posted messages, focus, and events.
#include <cstring>
#include <vector>

#include "platform/os2.h"
#include "sim_fixture.h"

namespace {

// Drives the simulated window list through the Win* calls and checks both the calls' results and
// the document written at the end. Each test passes a JSON description to start, makes its calls,
// and reads file() or the events only after platform_finish or finish_events has ended the run.
// The reader here lays out a ULONG count followed by room for entries, lets WinQuerySwitchList
// fill it, and copies out as many entries as the count says.
std::vector<SWENTRY> read_switch_list(ULONG room, ULONG* stored) {
    // The bytes start as zero, so a call that writes nothing reads as a count of 0 and gives an
    // empty list.
    std::vector<BYTE> buf(sizeof(ULONG) + room * sizeof(SWENTRY));
    *stored = WinQuerySwitchList(1, reinterpret_cast<PSWBLOCK>(buf.data()),
                                 static_cast<ULONG>(buf.size()));
    ULONG count = 0;
    std::memcpy(&count, buf.data(), sizeof count);
    std::vector<SWENTRY> out(count);
    if (count > 0) std::memcpy(out.data(), buf.data() + sizeof(ULONG), count * sizeof(SWENTRY));
    return out;
}

// The first entry sets its own handles, a client of 0 and a maximized, hidden state; the second
// leaves nearly everything to the defaults; the third refuses position changes. Default frames
// follow the place in the list: the second is 0x80000200 and the third 0x80000300.
const char* kWindows = R"({
  "processes": [{"pid": 18}, {"pid": 30}],
  "switchList": [
    {"hswitch": 7, "hwnd": "0x80000010", "client": 0, "pid": 18, "visibility": 1, "jump": 2,
     "title": "Title of exactly sixty-four bytes, one more than the list holds", "progType": 2,
     "x": 10, "y": 20, "cx": 300, "cy": 200, "state": "maximized", "hidden": true,
     "onClose": "ignore"},
    {"pid": 30, "title": "Editor"},
    {"pid": 30, "refusePos": true}],
  "zOrder": ["0x80000200"]})";

}  // namespace

using SimWindowsTest = SimTest;

TEST_F(SimWindowsTest, SwitchListEntriesCarryTheirFieldsAndDefaults) {
    start(kWindows);
    EXPECT_EQ(WinQuerySwitchList(1, nullptr, 0), 3u);
    ULONG stored = 0;
    // With room for two of the three entries, the call fills those two and returns 2, not 3.
    std::vector<SWENTRY> e = read_switch_list(2, &stored);
    ASSERT_EQ(stored, 2u);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].hswitch, 7u);
    EXPECT_EQ(e[0].swctl.hwnd, 0x80000010u);
    EXPECT_EQ(e[0].swctl.idProcess, 18u);
    EXPECT_EQ(e[0].swctl.uchVisibility, 1u);
    EXPECT_EQ(e[0].swctl.fbJump, 2u);
    EXPECT_EQ(e[0].swctl.bProgType, 2u);
    EXPECT_EQ(std::string(e[0].swctl.szSwtitle),
              std::string("Title of exactly sixty-four bytes, one more than the list holds")
                  .substr(0, 63));
    EXPECT_EQ(e[1].hswitch, 2u);
    EXPECT_EQ(e[1].swctl.hwnd, 0x80000200u);
    EXPECT_EQ(e[1].swctl.uchVisibility, 4u);
    EXPECT_EQ(e[1].swctl.fbJump, 1u);
    EXPECT_EQ(e[1].swctl.bProgType, 3u);
    EXPECT_STREQ(e[1].swctl.szSwtitle, "Editor");

    // A client of 0 in the description means there is no client window, while a default client is
    // the frame's handle plus one.
    EXPECT_EQ(WinWindowFromID(0x80000010, FID_CLIENT), 0u);
    EXPECT_EQ(WinWindowFromID(0x80000200, FID_CLIENT), 0x80000201u);
    EXPECT_EQ(WinWindowFromID(0x12345678, FID_CLIENT), 0u);
}

TEST_F(SimWindowsTest, SwitchListErrorFailsTheReadingCall) {
    start(R"({"pm": {"switchListError": "0x1001", "available": false},
              "switchList": [{}]})");
    EXPECT_EQ(WinInitialize(0), 0u);
    // Only the call with a buffer fails; asking for the number of entries still gives 1.
    EXPECT_EQ(WinQuerySwitchList(1, nullptr, 0), 1u);
    ULONG stored = 1;
    read_switch_list(2, &stored);
    EXPECT_EQ(stored, 0u);
    EXPECT_EQ(WinGetLastError(1), 0x1001u);
}

TEST_F(SimWindowsTest, SetWindowPosAppliesItsFlags) {
    start(kWindows);
    struct Case {
        ULONG fl;
        HWND behind;
        ULONG expectFl;  // as WinQueryWindowPos reports it afterwards
        LONG x, cx;
    };
    // The rows build on each other, starting from a maximized, hidden window at x 10 and width
    // 300. Each call passes x 5 and width 50, but x changes only in the SWP_MOVE row and the width
    // only in the SWP_SIZE row.
    const Case cases[] = {
        {SWP_RESTORE | SWP_SHOW, 0, 0, 10, 300},
        {SWP_MINIMIZE, 0, SWP_MINIMIZE, 10, 300},
        {SWP_MAXIMIZE | SWP_HIDE, 0, SWP_MAXIMIZE | SWP_HIDE, 10, 300},
        {SWP_MOVE, 0, SWP_MAXIMIZE | SWP_HIDE, 5, 300},
        {SWP_SIZE | SWP_SHOW | SWP_RESTORE, 0, 0, 5, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fl);
        ASSERT_TRUE(WinSetWindowPos(0x80000010, c.behind, 5, 6, 50, 60, c.fl));
        SWP swp{};
        ASSERT_TRUE(WinQueryWindowPos(0x80000010, &swp));
        EXPECT_EQ(swp.fl, c.expectFl);
        EXPECT_EQ(swp.x, c.x);
        EXPECT_EQ(swp.cx, c.cx);
        EXPECT_EQ(swp.hwnd, 0x80000010u);
    }
    EXPECT_FALSE(WinSetWindowPos(0x80000300, 0, 1, 1, 1, 1, SWP_MOVE));  // refusePos
    EXPECT_FALSE(WinSetWindowPos(0x12345678, 0, 1, 1, 1, 1, SWP_MOVE));
    SWP swp{};
    EXPECT_FALSE(WinQueryWindowPos(0x12345678, &swp));

    platform_finish();
    Json doc = file();
    EXPECT_EQ(doc["switchList"][2].value("x", 0), 0);
    auto ev = events_of(doc["events"], "WinSetWindowPos");
    // Five rows plus the two failed calls: a failed call is recorded too, with ok false.
    ASSERT_EQ(ev.size(), 7u);
    EXPECT_EQ(ev[3], Json::parse(R"({"call": "WinSetWindowPos", "by": 64, "hwnd": 2147483664,
        "behind": 0, "x": 5, "y": 6, "cx": 50, "cy": 60, "fl": 2, "ok": true})"));
    EXPECT_EQ(ev[5]["ok"], false);
}

TEST_F(SimWindowsTest, ZOrderMovesToTopOrBottomAddingAbsentFrames) {
    start(kWindows);
    // The order runs from top to bottom. It starts as 0x80000200 alone, gets 0x80000010 above it,
    // then 0x80000200 goes back on top, which already leaves 0x80000010 last.
    ASSERT_TRUE(WinSetWindowPos(0x80000010, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER));
    ASSERT_TRUE(WinSetWindowPos(0x80000200, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER));
    ASSERT_TRUE(WinSetWindowPos(0x80000010, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER));
    platform_finish();
    EXPECT_EQ(file()["zOrder"], Json::parse("[2147484160, 2147483664]"));
}

TEST_F(SimWindowsTest, PostedMessagesCloseOrRestore) {
    start(kWindows);
    // onClose "ignore": nothing ends.
    EXPECT_TRUE(WinPostMsg(0x80000010, WM_QUIT, 0, 0));
    EXPECT_TRUE(WinPostMsg(0x80000010, WM_SYSCOMMAND, SC_RESTORE, 0));
    EXPECT_TRUE(WinPostMsg(0x80000201, WM_PAINT, 0, 0));
    EXPECT_FALSE(WinPostMsg(0x12345678, WM_PAINT, 0, 0));
    SWP swp{};
    WinQueryWindowPos(0x80000010, &swp);
    // The window began maximized, so this shows SC_RESTORE at work. SWP_HIDE stays outside the
    // mask because the window also began hidden.
    EXPECT_EQ(swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE), 0u);
    EXPECT_EQ(WinQuerySwitchList(1, nullptr, 0), 3u);

    // onClose "exit" (the default): the owner ends with all its entries.
    EXPECT_TRUE(WinPostMsg(0x80000200, WM_SYSCOMMAND, SC_CLOSE, 0));
    // Both entries of pid 30 go, the second and the third, which leaves the one of pid 18.
    EXPECT_EQ(WinQuerySwitchList(1, nullptr, 0), 1u);
    EXPECT_FALSE(WinPostMsg(0x80000200, WM_QUIT, 0, 0));

    Json events = finish_events();
    auto posts = events_of(events, "WinPostMsg");
    ASSERT_EQ(posts.size(), 6u);
    EXPECT_EQ(posts[1], Json::parse(R"({"call": "WinPostMsg", "by": 64, "hwnd": 2147483664,
        "msg": 33, "mp1": 32776, "mp2": 0})"));
    EXPECT_EQ(file()["processes"].size(), 1u);
}

TEST_F(SimWindowsTest, FocusAndSwitchEntryChanges) {
    start(kWindows);
    EXPECT_TRUE(WinFocusChange(HWND_DESKTOP, 0x80000201, 0));
    EXPECT_FALSE(WinFocusChange(HWND_DESKTOP, 0x12345678, 0));
    SWCNTRL ctl{};
    ctl.uchVisibility = SWL_VISIBLE;
    EXPECT_EQ(WinChangeSwitchEntry(7, &ctl), 0u);
    EXPECT_NE(WinChangeSwitchEntry(99, &ctl), 0u);
    ULONG stored = 0;
    EXPECT_EQ(read_switch_list(3, &stored)[0].swctl.uchVisibility, SWL_VISIBLE);

    Json events = finish_events();
    Json doc = file();
    // The focus is kept as the client handle that was passed, and the failed change to 0x12345678
    // did not replace it.
    EXPECT_EQ(doc["focus"], 0x80000201u);
    EXPECT_EQ(events_of(events, "WinFocusChange"),
              (std::vector<Json>{
                  Json::parse(R"({"call": "WinFocusChange", "by": 64, "hwnd": 2147484161, "fl": 0,
                        "ok": true})"),
                  Json::parse(R"({"call": "WinFocusChange", "by": 64, "hwnd": 305419896, "fl": 0,
                        "ok": false})")}));
    EXPECT_EQ(events_of(events, "WinChangeSwitchEntry")[0],
              Json::parse(R"({"call": "WinChangeSwitchEntry", "by": 64, "hswitch": 7,
                              "visibility": 4})"));
}

TEST_F(SimWindowsTest, EntriesBehindAnEndedProcessKeepTheirHandles) {
    start(R"({"processes": [{"pid": 1}, {"pid": 2}],
              "switchList": [{"pid": 1}, {"pid": 2, "title": "second"}],
              "timeline": [{"atMs": 10, "addEntry": {"pid": 2, "title": "third"}}]})");
    // Ending process 1 takes its entry away, so the entry of pid 2 moves from second to first
    // place.
    ASSERT_EQ(DosKillProcess(DKP_PROCESS, 1), NO_ERROR);
    EXPECT_EQ(WinWindowFromID(0x80000200, FID_CLIENT), 0x80000201u);
    // The position the new entry takes had that handle by default: it gets a fresh one.
    DosSleep(10);
    ULONG stored = 0;
    std::vector<SWENTRY> e = read_switch_list(4, &stored);
    ASSERT_EQ(stored, 2u);
    // The survivor is first now but still has the switch handle and frame it got as second entry,
    // so handles read earlier still name it.
    EXPECT_EQ(e[0].hswitch, 2u);
    EXPECT_EQ(e[0].swctl.hwnd, 0x80000200u);
    EXPECT_STREQ(e[1].swctl.szSwtitle, "third");
    EXPECT_NE(e[1].swctl.hwnd, 0x80000200u);
    EXPECT_NE(e[1].hswitch, 2u);
}
