// End to end: the window actions, carried out by a PM copy of a text-mode tool
// or directly by a PM tool, seen through the events of both. Cases without a
// copy that pin only the calls, the exit code and the state run the driver in
// process.
#include <gtest/gtest.h>

#include "tool_run.h"

namespace {

using nlohmann::json;

// The pid that desk() gives under "self"; events the tool logs itself carry it in "by".
constexpr int kTool = 64;
// The pid under which a relaunched copy logs its events. Copies started one after another share
// it, so their events come back from events_by as one sequence.
constexpr int kCopy = 65;
// These handles repeat the hexadecimal strings in desk() and must change with them. They lie above
// the largest signed 32-bit value, so long has to be 64 bits wide. The client window of an entry
// has the handle one higher: 0x80000011 for this one.
constexpr long kOs2Window = 0x80000010;
constexpr long kEditor = 0x80000200;
constexpr long kMini = 0x80000300;
constexpr long kMaxi = 0x80000400;
constexpr long kHidden = 0x80000500;
constexpr long kRefuser = 0x80000600;

// The tool is a text-mode process (type 2) whose parent, pid 18, owns the first window. Pid 31
// owns the next three entries and pid 40 the last four. Tests reach entries by position, which is
// hswitch - 1, so new entries belong at the end. Several tests also rely on how many entries each
// pid has.
json desk() {
    return json::parse(R"({
      "self": {"pid": 64, "ppid": 18, "type": 2},
      "processes": [
        {"pid": 18, "ppid": 1, "type": 2, "module": "C:\\OS2\\CMD.EXE"},
        {"pid": 31, "ppid": 1, "type": 3, "module": "C:\\APPS\\EDIT.EXE"},
        {"pid": 40, "ppid": 1, "type": 3, "module": "C:\\APPS\\OTHER.EXE"}
      ],
      "switchList": [
        {"hswitch": 1, "hwnd": "0x80000010", "pid": 18, "title": "OS/2 Window", "progType": 2},
        {"hswitch": 2, "hwnd": "0x80000200", "pid": 31, "title": "Editor",
         "x": 10, "y": 20, "cx": 300, "cy": 200},
        {"hswitch": 3, "hwnd": "0x80000300", "pid": 31, "title": "Mini", "state": "minimized",
         "x": 1, "y": 2, "cx": 30, "cy": 40},
        {"hswitch": 4, "hwnd": "0x80000400", "pid": 31, "title": "Maxi", "state": "maximized",
         "x": 0, "y": 0, "cx": 1024, "cy": 768},
        {"hswitch": 5, "hwnd": "0x80000500", "pid": 40, "title": "Hidden", "hidden": true},
        {"hswitch": 6, "hwnd": "0x80000600", "pid": 40, "title": "Refuser", "refusePos": true},
        {"hswitch": 7, "hwnd": "0x80000700", "pid": 40, "title": "Grey", "visibility": 2},
        {"hswitch": 8, "hwnd": "0x80000800", "pid": 40, "title": "Off", "visibility": 1}
      ],
      "zOrder": ["0x80000010", "0x80000200", "0x80000300"]
    })");
}

// Picks one process's events in their logged order and drops "by", so they compare equal to what
// set_pos, post and focus build. The state must hold an "events" member, since reading a missing
// key through a const json is undefined.
json events_by(const ToolRun& run, int pid) {
    json out = json::array();
    // Each event is copied on purpose: erasing "by" must not alter the run, which callers query
    // again for the other process.
    for (json e : run.state["events"]) {
        if (e["by"] != pid) continue;
        e.erase("by");
        out.push_back(e);
    }
    return out;
}

// Builds the expected log entry of one position call. The nested pairs become a JSON object
// because each starts with a string. Comparison is exact, so unused coordinates must be given as
// 0, and a refused call differs only in ok being false.
json set_pos(long hwnd, int behind, int x, int y, int cx, int cy, int fl, bool ok = true) {
    return {{"call", "WinSetWindowPos"},
            {"hwnd", hwnd},
            {"behind", behind},
            {"x", x},
            {"y", y},
            {"cx", cx},
            {"cy", cy},
            {"fl", fl},
            {"ok", ok}};
}

// mp2 is fixed at 0, so a message posted with any other second parameter does not compare equal.
json post(long hwnd, int msg, int mp1) {
    return {{"call", "WinPostMsg"}, {"hwnd", hwnd}, {"msg", msg}, {"mp1", mp1}, {"mp2", 0}};
}

struct ActionCase {
    const char* name;
    std::vector<std::string> args;
    // The complete list of the copy's events in order; one extra call, such as a needless repaint,
    // fails the case.
    json copyEvents;
    int exitCode = 0;
};

class PositionChange : public testing::TestWithParam<ActionCase> {};

// A text-mode tool hands the change to its PM copy, which carries it out.
TEST_P(PositionChange, CarriedOutByTheCopy) {
    const ActionCase& c = GetParam();
    ToolRun run = run_tool(desk(), c.args);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, c.exitCode);
    json tool = events_by(run, kTool);
    // Stops the test here on another count, since the lines below index three events.
    ASSERT_EQ(tool.size(), 3u) << tool.dump(1);
    EXPECT_EQ(tool[0], (json{{"call", "DosSleep"}, {"ms", 0}}));
    // The queue has to exist before the session is started, because the start call names it in
    // termQ.
    EXPECT_EQ(tool[1]["call"], "DosCreateQueue");
    EXPECT_EQ(tool[2]["call"], "DosStartSession");
    EXPECT_EQ(events_by(run, kCopy), c.copyEvents);
}

// The focus goes to the client window, so callers pass the frame's handle plus 1.
json focus(long hwnd) {
    return {{"call", "WinFocusChange"}, {"hwnd", hwnd}, {"fl", 0}, {"ok", true}};
}

// Flags add up when a window must first be brought into a usable state. Restore alone is 0x1008
// and Foreground 0x4, so a minimized window brought forward gets 0x100C; a move is 0x3, so a
// maximized window that is moved gets 0x100B. Without a size, /POs passes the window's own 300 by
// 200, but a width alone passes height 0. Sizes beyond the screen become 1024 and 768, and so does
// -1.
INSTANTIATE_TEST_SUITE_P(
    Table, PositionChange,
    testing::Values(
        ActionCase{"Minimize", {"/M", "Editor"}, {set_pos(kEditor, 0, 0, 0, 0, 0, 0x400)}},
        ActionCase{"Maximize", {"/MA", "Editor"}, {set_pos(kEditor, 0, 0, 0, 0, 0, 0x808)}},
        ActionCase{"Restore", {"/R", "Editor"}, {set_pos(kEditor, 0, 0, 0, 0, 0, 0x1008)}},
        ActionCase{"Hide", {"/H", "Editor"}, {set_pos(kEditor, 0, 0, 0, 0, 0, 0x10)}},
        ActionCase{"Foreground", {"/F", "Editor"}, {set_pos(kEditor, 3, 0, 0, 0, 0, 0x4)}},
        ActionCase{"Background", {"/B", "Editor"}, {set_pos(kEditor, 4, 0, 0, 0, 0, 0x4)}},
        ActionCase{"PosKeepsTheSize",
                   {"/POs:100,50", "Editor"},
                   {set_pos(kEditor, 0, 100, 50, 300, 200, 0x3)}},
        ActionCase{"PosWithSize",
                   {"/POs:100,-50,400,100", "Editor"},
                   {set_pos(kEditor, 0, 100, -50, 400, 100, 0x3)}},
        ActionCase{"PosWithWidthOnly",
                   {"/POs:100,50,300", "Editor"},
                   {set_pos(kEditor, 0, 100, 50, 300, 0, 0x3)}},
        ActionCase{"PosLimitedToTheScreen",
                   {"/POs:1,2,99999,-1", "Editor"},
                   {set_pos(kEditor, 0, 1, 2, 1024, 768, 0x3)}},
        ActionCase{"Activate",
                   {"/AC", "Editor"},
                   {set_pos(kEditor, 0, 0, 0, 0, 0, 0), focus(kEditor + 1)}},
        ActionCase{
            "ForegroundRestoresMinimized", {"/F", "Mini"}, {set_pos(kMini, 3, 0, 0, 0, 0, 0x100C)}},
        ActionCase{
            "BackgroundLeavesMinimized", {"/B", "Mini"}, {set_pos(kMini, 4, 0, 0, 0, 0, 0x4)}},
        ActionCase{"PosRestoresMaximized",
                   {"/POs:100,50", "Maxi"},
                   {set_pos(kMaxi, 0, 100, 50, 1024, 768, 0x100B)}},
        ActionCase{"ActivateRestoresMaximized",
                   {"/AC", "Maxi"},
                   {set_pos(kMaxi, 0, 0, 0, 0, 0, 0x1008), focus(kMaxi + 1)}},
        ActionCase{
            "ForegroundShowsHidden", {"/F", "Hidden"}, {set_pos(kHidden, 3, 0, 0, 0, 0, 0xC)}},
        ActionCase{
            "MinimizeNeedsNoAdjusting", {"/M", "Maxi"}, {set_pos(kMaxi, 0, 0, 0, 0, 0, 0x400)}},
        // Refused without an error code of the system's: ERROR_GEN_FAILURE.
        ActionCase{"RefusedChange",
                   {"/M", "Refuser"},
                   {set_pos(kRefuser, 0, 0, 0, 0, 0, 0x400, false)},
                   31}),
    [](const testing::TestParamInfo<ActionCase>& info) { return info.param.name; });

// Returns a copy of the first entry with this title, or JSON null when there is none, which the
// close tests use to see that a window has gone. Entries without a title count as having an empty
// one.
json entry_titled(const ToolRun& run, const std::string& title) {
    for (const json& e : run.state["switchList"]) {
        if (e.value("title", "") == title) return e;
    }
    return nullptr;
}

// The table above pins the calls; here the system file is read back to see their effect. Every run
// starts from a new desk(), so no change carries over to the next.
TEST(WindowState, ChangesAreAppliedToTheWindows) {
    EXPECT_EQ(entry_titled(run_tool(desk(), {"/F", "Mini"}), "Mini")["state"], "normal");
    EXPECT_EQ(entry_titled(run_tool(desk(), {"/B", "Mini"}), "Mini")["state"], "minimized");
    EXPECT_EQ(entry_titled(run_tool(desk(), {"/F", "Hidden"}), "Hidden")["hidden"], false);
    json moved = entry_titled(run_tool(desk(), {"/POs:100,50", "Maxi"}), "Maxi");
    EXPECT_EQ(moved["state"], "normal");
    EXPECT_EQ(moved["x"], 100);
    // 1024 is Maxi's own width from desk(): a move without a size keeps it even though the window
    // is restored.
    EXPECT_EQ(moved["cx"], 1024);
    ToolRun activated = run_tool(desk(), {"/AC", "Editor"});
    EXPECT_EQ(activated.state["focus"], kEditor + 1);
    ToolRun bottom = run_tool(desk(), {"/B", "OS/2 Window"});
    // The list runs from the front window to the rearmost. This window starts as its first
    // element, so finding it last proves the move.
    EXPECT_EQ(bottom.state["zOrder"].back(), kOs2Window);
}

// Here the tool posts one message itself before the usual three calls, hence four events. The copy
// then posts the same message again before it changes the position.
TEST(Restore, TextModeToolPostsRestoreBeforeHandingOver) {
    ToolRun run = run_tool(desk(), {"/R", "OS/2 Window"});
    EXPECT_EQ(run.exitCode, 0);
    json tool = events_by(run, kTool);
    ASSERT_EQ(tool.size(), 4u) << tool.dump(1);
    EXPECT_EQ(tool[0], post(kOs2Window, 0x21, 0x8008));
    EXPECT_EQ(tool[3]["call"], "DosStartSession");
    // The final message goes to the client window, handle plus 1. The Editor cases in the table
    // expect no such post; among the entries of desk() only this one has progType 2.
    EXPECT_EQ(events_by(run, kCopy), json::array({post(kOs2Window, 0x21, 0x8008),
                                                  set_pos(kOs2Window, 0, 0, 0, 0, 0, 0x1008),
                                                  post(kOs2Window + 1, 0x23, 0)}));
}

// With type 3 the tool is already a PM process, so it makes the three calls that the copy made in
// the test above. events_of covers the whole run, so a DosStartSession from a needless relaunch
// would fail the comparison.
TEST(Restore, PmToolActsItself) {
    json system = desk();
    system["self"]["type"] = 3;
    ToolRun run = run_in_process(system, {"/R", "OS/2 Window"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(events_of(run), json::array({post(kOs2Window, 0x21, 0x8008),
                                           set_pos(kOs2Window, 0, 0, 0, 0, 0, 0x1008),
                                           post(kOs2Window + 1, 0x23, 0)}));
}

TEST(Restore, WindowWithoutClientGetsNoPaint) {
    json system = desk();
    system["self"]["type"] = 3;
    // A client of 0 means the frame has no client window, so the message to handle plus 1 must be
    // left out and the position call stays alone.
    system["switchList"][0]["client"] = 0;
    ToolRun run = run_in_process(system, {"/MA", "OS/2 Window"});
    EXPECT_EQ(events_of(run), json::array({set_pos(kOs2Window, 0, 0, 0, 0, 0, 0x808)}));
}

// Pid 31 owns three entries, so the tool starts three copies. Each gets the whole command and acts
// on the three entries again, which makes 3 x 3 = 9 position calls.
TEST(AllEntries, OneRelaunchPerEntryAndEachCopyActsOnAll) {
    ToolRun run = run_tool(desk(), {"/POs:10,10", "/A", "/P:31"});
    EXPECT_EQ(run.exitCode, 0);
    json tool = events_by(run, kTool);
    int starts = 0;
    // The comparison yields a bool, which adds 1 for each session start and 0 for other calls.
    for (const json& e : tool) starts += e["call"] == "DosStartSession";
    EXPECT_EQ(starts, 3);
    // The first copy restores the minimized and maximized windows; the later
    // copies find all three in their normal state.
    json first = {set_pos(kEditor, 0, 10, 10, 300, 200, 0x3),
                  set_pos(kMini, 0, 10, 10, 30, 40, 0x100B),
                  set_pos(kMaxi, 0, 10, 10, 1024, 768, 0x100B)};
    // Only the flags differ from the first round: 0x100B has become 0x3, since nothing is left to
    // restore. This holds only if each copy's changes reach the system before the next copy looks
    // at it.
    json again = {set_pos(kEditor, 0, 10, 10, 300, 200, 0x3),
                  set_pos(kMini, 0, 10, 10, 30, 40, 0x3),
                  set_pos(kMaxi, 0, 10, 10, 1024, 768, 0x3)};
    json expected = first;
    for (const json& e : again) expected.push_back(e);
    for (const json& e : again) expected.push_back(e);
    EXPECT_EQ(events_by(run, kCopy), expected);
}

// No program is named, so the tool's own session is meant. A copy could not work that out from its
// own place, so the tool adds the pid of its parent, 18, written as 0x0012.
TEST(OwnSession, CopyGetsThePidOfTheSessionOwner) {
    ToolRun run = run_tool(desk(), {"/Minimize"});
    json tool = events_by(run, kTool);
    ASSERT_EQ(tool.size(), 3u);
    EXPECT_EQ(tool[2]["pgmInputs"], "/Minimize /PID:0x0012");
    EXPECT_EQ(events_by(run, kCopy), json::array({set_pos(kOs2Window, 0, 0, 0, 0, 0, 0x400),
                                                  post(kOs2Window + 1, 0x23, 0)}));
}

// The arguments travel as one string. Without the quotes the space would split the title into two
// arguments for the copy.
TEST(OwnSession, QuotedTitleReachesTheCopyWhole) {
    ToolRun run = run_tool(desk(), {"/MA", "OS/2 Window"});
    json tool = events_by(run, kTool);
    ASSERT_EQ(tool.size(), 3u);
    EXPECT_EQ(tool[2]["pgmInputs"], "/MA \"OS/2 Window\"");
    EXPECT_EQ(events_by(run, kCopy), json::array({set_pos(kOs2Window, 0, 0, 0, 0, 0, 0x808),
                                                  post(kOs2Window + 1, 0x23, 0)}));
}

TEST(Relaunch, QueueNameInUseIsTriedAgainWithTheNext) {
    json system = desk();
    // Occupies the name the tool tries first: 0040 is its pid 64 in hexadecimal, and the last part
    // comes from the clock.
    system["queues"] = {"\\QUEUES\\TASKHERD\\0040\\12000000"};
    ToolRun run = run_tool(system, {"/M", "Editor"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    json tool = events_by(run, kTool);
    // One event more than usual: the sleep, the refused queue, the queue that worked and the
    // session start.
    ASSERT_EQ(tool.size(), 4u);
    EXPECT_EQ(tool[1], json::parse(R"({"call": "DosCreateQueue",
                  "name": "\\QUEUES\\TASKHERD\\0040\\12000000", "rc": 332})"));
    EXPECT_EQ(tool[2], json::parse(R"({"call": "DosCreateQueue",
                  "name": "\\QUEUES\\TASKHERD\\0040\\12000001", "rc": 0})"));
    // The copy must report to the queue that was really created, not to the name tried first.
    EXPECT_EQ(tool[3]["termQ"], "\\QUEUES\\TASKHERD\\0040\\12000001");
    // Entries in desk() may leave out "state", which counts as normal, so the default stands in
    // for a missing field.
    EXPECT_EQ(entry_titled(run, "Editor").value("state", "normal"), "minimized");
    // The name held from outside stays; the tool's own is given back.
    EXPECT_EQ(run.state["queues"], system["queues"]);
}

TEST(Relaunch, CopyThatCannotStartLeavesTheWindow) {
    json system = desk();
    system["system"]["startSessionError"] = 457;
    ToolRun run = run_tool(system, {"/MA", "Editor"});
    // A process exit status keeps only the low 8 bits, so 457 arrives as 457 - 256 = 201. The full
    // code is checked in the event below.
    EXPECT_EQ(run.exitCode, 457 % 256);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    json tool = events_by(run, kTool);
    ASSERT_EQ(tool.size(), 3u);
    EXPECT_EQ(tool[2]["call"], "DosStartSession");
    EXPECT_EQ(tool[2]["rc"], 457);
    EXPECT_EQ(events_by(run, kCopy), json::array());
    EXPECT_EQ(entry_titled(run, "Editor").value("state", "normal"), "normal");
    // An absent list and an empty one both pass; what matters is that the tool's queue is given
    // back although no copy ever ran.
    EXPECT_EQ(run.state.value("queues", json::array()), json::array());
}

TEST(Relaunch, ArgumentsTooLongForTheCopyStartNothing) {
    // 780 bytes with its terminator: one byte too long for the copy's buffer;
    // a cut command could act on another program.
    ToolRun run = run_tool(desk(), {"/MA", "/X:^Editor$|" + std::string(764, 'q')});
    EXPECT_EQ(run.exitCode, 111);
    EXPECT_EQ(run.err, "");
    json calls = json::array();
    for (const json& e : events_of(run)) calls.push_back(e["call"]);
    // The queue was already created when the tool gave up, so it must be released again, as the
    // last check shows. No session start may appear.
    EXPECT_EQ(calls, json::array({"DosSleep", "DosCreateQueue"}));
    EXPECT_EQ(entry_titled(run, "Editor").value("state", "normal"), "normal");
    EXPECT_EQ(run.state.value("queues", json::array()), json::array());
}

TEST(Relaunch, LongestArgumentsThatFitReachTheCopy) {
    // The 16 are "/MA", the space and the 12 characters before the letters, so the whole command
    // is 779 long. The run of letters is only padding: it is an alternative that matches no title,
    // and ^Editor$ still selects one window.
    std::string pattern = "/X:^Editor$|" + std::string(779 - 16, 'q');
    ToolRun run = run_tool(desk(), {"/MA", pattern});
    EXPECT_EQ(run.exitCode, 0);
    json tool = events_by(run, kTool);
    ASSERT_EQ(tool.size(), 3u);
    EXPECT_EQ(tool[2]["pgmInputs"].get<std::string>().size(), 779u);
    EXPECT_EQ(events_by(run, kCopy), json::array({set_pos(kEditor, 0, 0, 0, 0, 0, 0x808)}));
}

// The time's digits without separators form the last part: 14:05:09.37 becomes 14050937,
// hundredths included.
TEST(Relaunch, QueueNameFollowsTheClock) {
    json system = desk();
    system["clock"] = {{"start", "14:05:09.37"}};
    ToolRun run = run_tool(system, {"/M", "Editor"});
    json tool = events_by(run, kTool);
    ASSERT_GE(tool.size(), 2u);
    EXPECT_EQ(tool[1]["name"], "\\QUEUES\\TASKHERD\\0040\\14050937");
}

struct TasklistCase {
    const char* name;
    std::vector<std::string> args;
    // Counts from 1, while the switch list is indexed from 0; the test subtracts 1 to find the
    // entry.
    int hswitch;
    int visibility;
};

class Tasklist : public testing::TestWithParam<TasklistCase> {};

// Although desk() describes a text-mode tool, this runs in process: changing a task list entry
// needs no PM copy. The single expected event proves that none is started.
TEST_P(Tasklist, WritesTheEntryBack) {
    const TasklistCase& c = GetParam();
    ToolRun run = run_in_process(desk(), c.args);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(events_of(run), json::array({{{"call", "WinChangeSwitchEntry"},
                                            {"hswitch", c.hswitch},
                                            {"visibility", c.visibility}}}));
    EXPECT_EQ(run.state["switchList"][c.hswitch - 1]["visibility"], c.visibility);
}

// Toggling swaps 4 (visible) and 1 (invisible) and leaves 2 (greyed) alone, whereas ON turns a
// greyed entry into 4. Editor has no visibility in desk() and toggles to 1, so a missing value
// counts as visible.
INSTANTIATE_TEST_SUITE_P(
    Modes, Tasklist,
    testing::Values(TasklistCase{"ToggleVisible", {"/T", "Editor"}, 2, 1},
                    TasklistCase{"ToggleInvisible", {"/T", "Off"}, 8, 4},
                    TasklistCase{"ToggleGreyedStays", {"/T", "Grey"}, 7, 2},
                    TasklistCase{"OnMakesExactlyVisible", {"/T:ON", "Grey"}, 7, 4},
                    TasklistCase{"OffMakesInvisible", {"/T:off", "Editor"}, 2, 1}),
    [](const testing::TestParamInfo<TasklistCase>& info) { return info.param.name; });

// Adds two entries with one title at positions 8 and 9. They belong to different processes, so a
// test can tell from the other windows which program was closed.
json twins() {
    json system = desk();
    system["switchList"].push_back({{"hwnd", "0x80000900"}, {"pid", 31}, {"title", "Twin"}});
    system["switchList"].push_back({{"hwnd", "0x80000a00"}, {"pid", 40}, {"title", "Twin"}});
    return system;
}

TEST(Close, OnlyTheFirstWithoutAll) {
    ToolRun run = run_in_process(twins(), {"/C", "Twin"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(events_of(run),
              json::array({post(0x80000900, 0x2A, 0), post(0x80000900, 0x21, 0x8004)}));
    // Editor belongs to pid 31 like the first Twin, so it disappears when that program ends.
    // Refuser belongs to pid 40, the owner of the second Twin, and must stay.
    EXPECT_TRUE(entry_titled(run, "Editor").is_null());
    EXPECT_FALSE(entry_titled(run, "Refuser").is_null());
}

TEST(Close, EveryMatchWithAll) {
    ToolRun run = run_in_process(twins(), {"/C", "/A", "Twin"});
    // Two posts for each of the two matching entries, the same pair as in the test above.
    EXPECT_EQ(events_of(run).size(), 4u);
    EXPECT_TRUE(entry_titled(run, "Twin").is_null());
}

TEST(Close, IgnoredCloseLeavesTheProgram) {
    json system = twins();
    // Position 8 is the first Twin, the one a close without /A picks.
    system["switchList"][8]["onClose"] = "ignore";
    ToolRun run = run_in_process(system, {"/C", "Twin"});
    EXPECT_FALSE(entry_titled(run, "Twin").is_null());
}

// An empty variable in a script gives /HWnd: and must not close the first
// program of the list: a handle of 0 selects nothing, as a pid of 0 does.
TEST(Close, WindowHandleZeroSelectsNothing) {
    // The three spellings all give the handle 0: written out, left empty and in hexadecimal.
    for (const char* arg : {"/HWnd:0", "/HWnd:", "/HW:0x0"}) {
        for (const char* action : {"/Close", "/Kill"}) {
            json system = desk();
            ToolRun run = run_tool(system, {arg, action});
            EXPECT_EQ(run.err, "error: specified program/process could not be found.\r\n")
                << arg << action;
            EXPECT_EQ(run.exitCode, 255) << arg << action;
            // Not even a harmless call may be logged: the selection has to fail before the action
            // begins.
            EXPECT_EQ(events_of(run), json::array()) << arg << action;
            EXPECT_EQ(run.state["processes"], system["processes"]) << arg << action;
        }
    }
}

// The entry has visibility 1, so it is not shown in the task list, yet selecting by pid must still
// find it. Two events are the one pair of posts a close makes.
TEST(Close, PidIncludesInvisibleEntries) {
    json system = desk();
    system["processes"].push_back({{"pid", 123}, {"ppid", 1}});
    system["switchList"].push_back(
        {{"hwnd", "0x80000b00"}, {"pid", 123}, {"title", "Quiet"}, {"visibility", 1}});
    ToolRun run = run_in_process(system, {"/Pid:123", "/Close"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(events_of(run).size(), 2u);
}

}  // namespace

namespace {

// A PM tool acts itself; every selected entry is still tried after a refusal,
// and the first refusal's code is the exit code.
TEST(FailedAction, FirstRefusalGivesTheExitCode) {
    json system = desk();
    system["self"]["type"] = 3;
    ToolRun run = run_in_process(system, {"/M", "/A", "/P:40"});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 31);
    json moved = json::array();
    for (const json& e : events_of(run)) {
        // Other calls may be logged between the moves, so only the results of the position calls
        // are collected.
        if (e["call"] == "WinSetWindowPos") moved.push_back(e["ok"]);
    }
    // In list order the entries of pid 40 are Hidden, Refuser, Grey and Off. The two after the
    // refusal are still changed, and their success does not reset the exit code.
    EXPECT_EQ(moved, json::array({true, false, true, true}));
}

// Without a client window nothing can take the focus, so activation ends with 31. The window's own
// state must remain normal.
TEST(FailedAction, FocusThatGoesNowhere) {
    json system = desk();
    system["self"]["type"] = 3;
    system["switchList"][1]["client"] = 0;
    ToolRun run = run_in_process(system, {"/ACtivate", "Editor"});
    EXPECT_EQ(run.exitCode, 31);
    EXPECT_EQ(run.state["switchList"][1].value("state", "normal"), "normal");
}

// The tool's own calls succeed here; the 31 arises in the copy and has to come back to the tool as
// its exit code. The second run shows that the code is not 31 regardless of the result.
TEST(FailedAction, CopyThatFailsPassesItsCodeOn) {
    ToolRun run = run_tool(desk(), {"/M", "Refuser"});
    EXPECT_EQ(run.exitCode, 31);
    ToolRun fine = run_tool(desk(), {"/M", "Editor"});
    EXPECT_EQ(fine.exitCode, 0);
}

}  // namespace
