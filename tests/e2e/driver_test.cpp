// End to end: the driver's passes, waiting, identifiers and its failure table;
// a PM tool's choice of window, seen only in its calls, in process.
#include <gtest/gtest.h>

#include "tool_run.h"

namespace {

using nlohmann::json;

// Ends in \r\n like the other messages; the lines of a listing end in \n. Some cases expect it
// after a more exact message, because both are printed.
const char* const kNotFound = "error: specified program/process could not be found.\r\n";

// The base system's own entry comes first, so the editor is switchList[1], which the traced test
// relies on.
json editor_system() {
    json system = base_system();
    system["processes"].push_back(
        {{"pid", 31}, {"ppid", 1}, {"type", 3}, {"module", "C:\\APPS\\EDIT.EXE"}});
    system["switchList"].push_back({{"hwnd", "0x80000200"}, {"pid", 31}, {"title", "Editor"}});
    return system;
}

struct FailureCase {
    const char* name;
    json change;  // merged into editor_system()
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int exitCode;
};

class Failure : public testing::TestWithParam<FailureCase> {};

TEST_P(Failure, PrintsAndEndsWithItsCode) {
    const FailureCase& c = GetParam();
    json system = editor_system();
    // The second argument makes the merge go into nested objects. Without it {"self": {"ppid":
    // 99}} would replace the whole of "self" and lose the tool's pid and type.
    system.update(c.change, true);
    ToolRun run = run_tool(system, c.args);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.exitCode, c.exitCode);
}

// An executable that is not running ends with 255 for a query and 2 for a listing, a close or a
// kill; the not-found message comes in the cases that waited for it. An unreadable window list
// ends with the low byte of its error, 0x1234 giving 0x34, and a listing still prints its heading.
// "Edit" does not find "Editor", since a title is compared whole unless /X: gives a pattern. A
// parent pid of 99 leads to no window, so the tool's own session cannot be determined.
INSTANTIATE_TEST_SUITE_P(
    Table, Failure,
    testing::Values(
        FailureCase{"SnapshotFails",
                    {{"system", {{"sysStateError", 5}}}},
                    {"/Q", "Editor"},
                    "",
                    "error: cannot retrieve process status list.\r\n",
                    5},
        FailureCase{"NoStatusService",
                    {{"system", {{"sysStateService", "none"}}}},
                    {},
                    "",
                    "error: cannot retrieve process status list.\r\n",
                    182},
        FailureCase{"OldStatusServiceWorks",
                    {{"system", {{"sysStateService", "16"}}}},
                    {"/Q", "/E:edit.exe"},
                    "",
                    "",
                    0},
        FailureCase{"ExenameNotRunningQuery", json::object(), {"/Q", "/E:x.exe"}, "", "", 255},
        FailureCase{"ExenameNotRunningIsWaitedFor",
                    json::object(),
                    {"/Q", "/WAIT", "/E:x.exe"},
                    "Waiting for max. 5 seconds...\r\n",
                    kNotFound,
                    255},
        FailureCase{"ExenameNotRunningKillIsWaitedFor",
                    json::object(),
                    {"/K", "/WAIT:1", "/E:x.exe"},
                    "Waiting for max. 1 seconds...\r\n",
                    kNotFound,
                    2},
        FailureCase{
            "ExenameNotRunningOtherAction", json::object(), {"/Close", "/E:x.exe"}, "", "", 2},
        FailureCase{"ExenameEmpty", json::object(), {"/Close", "/E:"}, "", "", 87},
        FailureCase{"ExenameNotRunningList", json::object(), {"/E:x.exe"}, "", "", 2},
        FailureCase{"QueryOwnSessionNeedsNoWindowList",
                    {{"pm", {{"available", false}}}},
                    {"/Q"},
                    "",
                    "",
                    0},
        FailureCase{"PmNotAvailable",
                    {{"pm", {{"available", false}}}},
                    {"/Q", "Editor"},
                    "",
                    "error: Presentation Manager  not available\r\n",
                    1},
        FailureCase{"WindowListUnreadable",
                    {{"pm", {{"switchListError", "0x1234"}}}},
                    {"/Q", "Editor"},
                    "",
                    std::string("error: cannot retrieve window list.\r\n") + kNotFound,
                    0x34},
        FailureCase{"WindowListUnreadableList",
                    {{"pm", {{"switchListError", "0x1234"}}}},
                    {},
                    std::string(kHeading) + "\n",
                    "error: cannot retrieve window list.\r\n",
                    0x34},
        FailureCase{"OwnSessionNotInList",
                    {{"self", {{"ppid", 99}}}},
                    {"/Minimize"},
                    "",
                    std::string("error: cannot determine pid of textmode session.\r\n") + kNotFound,
                    255},
        FailureCase{"OwnSessionNotInListList",
                    {{"self", {{"ppid", 99}}}},
                    {"/TH"},
                    std::string(kHeading) + "\n",
                    "error: cannot determine pid of textmode session.\r\n",
                    255},
        FailureCase{"QueryFound", json::object(), {"/Query", "Editor"}, "", "", 0},
        FailureCase{"QueryNotFound", json::object(), {"/Query", "Edit"}, "", kNotFound, 255},
        FailureCase{
            "ListNotFound", json::object(), {"Edit"}, std::string(kHeading) + "\n", "", 255},
        FailureCase{"QueryByPattern", json::object(), {"/Q", "/X:^Ed.t"}, "", "", 0},
        FailureCase{"ListOwnSession",
                    json::object(),
                    {"/TH"},
                    std::string(kHeading) + "\nOS/2 Window\n",
                    "",
                    0}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// The query sleeps 200 ms at a time, one step more than fills the wait: 3000 / 200 + 1 = 16
// sleeps, which make 3200 ms. Comparing all events shows too that a query from text mode starts no
// PM copy.
TEST(Wait, CountsPassesOnTheVirtualClock) {
    ToolRun run = run_tool(editor_system(), {"/Query", "/WAIT:3", "Notepad"});
    EXPECT_EQ(run.out, "Waiting for max. 3 seconds...\r\n");
    EXPECT_EQ(run.err, kNotFound);
    EXPECT_EQ(run.exitCode, 255);
    json sleeps = json::array();
    for (int i = 0; i < 16; ++i) sleeps.push_back({{"call", "DosSleep"}, {"ms", 200}});
    EXPECT_EQ(events_of(run), sleeps);
    EXPECT_EQ(run.state["clock"]["elapsedMs"], 3200);
}

TEST(Wait, DefaultIsFiveSeconds) {
    ToolRun run = run_tool(editor_system(), {"/Q", "/W", "Notepad"});
    EXPECT_EQ(run.out, "Waiting for max. 5 seconds...\r\n");
    // 5000 / 200 + 1 = 26, the same reckoning as for a wait of three seconds.
    EXPECT_EQ(events_of(run).size(), 26u);
}

TEST(Wait, EndsWhenTheProgramAppears) {
    json system = editor_system();
    // The entry belongs to pid 18, the command window's process, but the query goes by title, so
    // the owner does not matter.
    system["timeline"] =
        json::parse(R"([{"atMs": 1000, "addEntry": {"pid": 18, "title": "Notepad"}}])");
    ToolRun run = run_tool(system, {"/Q", "/WAIT:3", "Notepad"});
    EXPECT_EQ(run.out, "Waiting for max. 3 seconds...\r\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);
    // Five sleeps of 200 ms bring the clock to 1000, when the entry appears. The next look finds
    // it, and the rest of the three seconds is not used.
    EXPECT_EQ(events_of(run).size(), 5u);
    EXPECT_EQ(run.state["clock"]["elapsedMs"], 1000);
}

// The wait covers the executable's start and then its window's appearance.
TEST(Wait, ForTheExecutableToStartAndForItsWindow) {
    // At 1000 ms the executable is running but has no window, so a query must go on. It ends at
    // 1600 ms, after both events, and the notice of the wait is printed once, not once for each
    // stage.
    json system = editor_system();
    system["timeline"] = json::parse(R"([
      {"atMs": 1000, "addProcess": {"pid": 50, "ppid": 1, "type": 3, "module": "C:\\APPS\\X.EXE"}},
      {"atMs": 1600, "addEntry": {"pid": 50, "title": "X"}}])");
    ToolRun run = run_tool(system, {"/Q", "/WAIT:5", "/E:x.exe"});
    EXPECT_EQ(run.out, "Waiting for max. 5 seconds...\r\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.state["clock"]["elapsedMs"], 1600);
    // Takes the window's appearance away and leaves the start of the process. A kill needs no
    // window, so it must succeed as soon as the process is there, at 1000 ms.
    system["timeline"].erase(1);
    run = run_tool(system, {"/K", "/WAIT:5", "/E:x.exe"});
    EXPECT_EQ(run.out, "Waiting for max. 5 seconds...\r\n");
    EXPECT_EQ(run.exitCode, 0);
    json kills = json::array();
    // The sleeps of the wait are among the events as well, so the kills are picked out before
    // comparing. The array of one shows that the process was killed once.
    for (const json& e : events_of(run)) {
        if (e["call"] == "DosKillProcess") kills.push_back(e);
    }
    EXPECT_EQ(kills,
              json::array({{{"call", "DosKillProcess"}, {"action", 1}, {"pid", 50}, {"rc", 0}}}));
    EXPECT_EQ(run.state["clock"]["elapsedMs"], 1000);
}

// Every text-mode process below a command window belongs to its entry, not
// only its direct children; a PM program started from there has its own.
TEST(TextSession, DeeperProcessesBelongToTheWindow) {
    // Builds a chain below the command window's pid 18: 80 is its child, 81 its grandchild, and 82
    // one step further down. The first two are type 2, text mode, and the last is type 3, PM. None
    // of the three has an entry of its own.
    json system = base_system();
    system["processes"].push_back(
        {{"pid", 80}, {"ppid", 18}, {"type", 2}, {"module", "C:\\TOOLS\\SHELL.EXE"}});
    system["processes"].push_back(
        {{"pid", 81}, {"ppid", 80}, {"type", 2}, {"module", "C:\\TOOLS\\MAKE.EXE"}});
    system["processes"].push_back(
        {{"pid", 82}, {"ppid", 81}, {"type", 3}, {"module", "C:\\APPS\\PMAPP.EXE"}});
    // Pid 81 is asked for by executable and by number, as both ways have to lead up through 80 to
    // the entry of 18.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"/Q", "/E:make.exe"}, std::vector<std::string>{"/Q", "/Pid:81"},
          std::vector<std::string>{"/Q", "/E:shell.exe"}}) {
        ToolRun run = run_tool(system, args);
        EXPECT_EQ(run.exitCode, 0) << args[1] << run.err;
    }
    // The walk up does not apply to a PM process: 82 is running but has no entry of its own, so
    // the query must not answer with the command window.
    ToolRun run = run_tool(system, {"/Q", "/E:pmapp.exe"});
    EXPECT_EQ(run.err, kNotFound);
    EXPECT_EQ(run.exitCode, 255);
}

// Two instances of VIEW.EXE, pids 40 and 42, stand on either side of a process without a module
// name, which the search has to pass over. XVIEW.EXE ends in the same letters but is another
// program, ZIP.EXE runs in the command window, and LONELY.EXE has no window. Tests erase by
// position: processes[1] is pid 40, and switchList[1] is its entry, "View one".
json instances_system() {
    return json::parse(R"({
      "self": {"pid": 64, "ppid": 18, "type": 2},
      "processes": [
        {"pid": 18, "ppid": 1, "type": 2, "module": "C:\\OS2\\CMD.EXE"},
        {"pid": 40, "ppid": 1, "type": 3, "module": "D:\\APPS\\VIEW.EXE"},
        {"pid": 41, "ppid": 1, "type": 3, "module": null},
        {"pid": 42, "ppid": 1, "type": 3, "module": "D:\\APPS\\VIEW.EXE"},
        {"pid": 43, "ppid": 1, "type": 3, "module": "E:\\OTHER\\XVIEW.EXE"},
        {"pid": 70, "ppid": 18, "type": 2, "module": "C:\\TOOLS\\ZIP.EXE"},
        {"pid": 71, "ppid": 1, "type": 3, "module": "C:\\TOOLS\\LONELY.EXE"}
      ],
      "switchList": [
        {"hwnd": "0x80000010", "pid": 18, "title": "OS/2 Window", "progType": 2},
        {"hwnd": "0x80000400", "pid": 40, "title": "View one"},
        {"hwnd": "0x80000420", "pid": 42, "title": "View two"},
        {"hwnd": "0x80000421", "pid": 42, "title": "View two, second window"},
        {"hwnd": "0x80000430", "pid": 43, "title": "XView"}
      ]
    })");
}

struct InstanceCase {
    const char* name;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int exitCode;
};

class Instances : public testing::TestWithParam<InstanceCase> {};

TEST_P(Instances, SelectTheProcessesOfTheExecutable) {
    const InstanceCase& c = GetParam();
    ToolRun run = run_tool(instances_system(), c.args);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.exitCode, c.exitCode);
}

// A name matches the tail of a module's path, without regard to case, if the tail begins at a
// backslash or is the whole path. So "view.exe" finds D:\APPS\VIEW.EXE but not XVIEW.EXE, "ip.exe"
// does not find ZIP.EXE, and "view" fails for want of its extension. A name longer than the path
// cannot match. A program that runs without a window gives the not-found message, while a query
// for one that is not running stays silent; both end with 255.
INSTANTIATE_TEST_SUITE_P(
    Exename, Instances,
    testing::Values(
        InstanceCase{"ListEveryInstanceInTurn",
                     {"/E:view.exe"},
                     std::string(kHeading) + "\nView one\nView two\nView two, second window\n",
                     "",
                     0},
        InstanceCase{"WholeNameOnly", {"/E:xview.exe"}, std::string(kHeading) + "\nXView\n", "", 0},
        InstanceCase{"PathNarrowsTheTail",
                     {"/E:\\apps\\view.exe"},
                     std::string(kHeading) + "\nView one\nView two\nView two, second window\n",
                     "",
                     0},
        InstanceCase{"ExtensionCounts", {"/Q", "/E:view"}, "", "", 255},
        InstanceCase{"LongerNameIsAnotherProgram", {"/Q", "/E:XD:\\APPS\\VIEW.EXE"}, "", "", 255},
        InstanceCase{"FullPathMatchesItself", {"/Q", "/E:D:\\APPS\\VIEW.EXE"}, "", "", 0},
        InstanceCase{"NameOfTheTailOfAnotherName", {"/Q", "/E:ip.exe"}, "", "", 255},
        InstanceCase{"TextModeProgramFindsItsParentsWindow",
                     {"/E:zip.exe"},
                     std::string(kHeading) + "\nOS/2 Window\n",
                     "",
                     0},
        InstanceCase{"RunningWithoutWindow", {"/Q", "/E:lonely.exe"}, "", kNotFound, 255},
        InstanceCase{"QueryFirstInstanceOnly", {"/Q", "/E:view.exe"}, "", "", 0}),
    [](const testing::TestParamInfo<InstanceCase>& info) { return info.param.name; });

// The first instance (pid 40) owns no entry; the second (42) owns two.
class FirstWithoutWindow : public testing::Test {
protected:
    // Each test gets a fixture of its own, so it may change this freely. Erasing "View one" leaves
    // process 40 running, which makes it an instance without a window.
    json system_ = [] {
        json s = instances_system();
        s["switchList"].erase(1);
        return s;
    }();
};

TEST_F(FirstWithoutWindow, LaterInstancesAreStillFound) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // The listing shows both windows of pid 42. The queries print nothing and must find the
    // program with and without /A, although the first instance leads to no entry.
    for (const Case& c :
         {Case{{"/E:view.exe"}, std::string(kHeading) + "\nView two\nView two, second window\n"},
          Case{{"/Q", "/E:view.exe"}, ""}, Case{{"/Q", "/A", "/E:view.exe"}, ""}}) {
        ToolRun run = run_tool(system_, c.args);
        EXPECT_EQ(run.out, c.out) << c.args[0];
        EXPECT_EQ(run.err, "") << c.args[0];
        EXPECT_EQ(run.exitCode, 0) << c.args[0];
    }
}

TEST_F(FirstWithoutWindow, ActionTakesTheFirstInstanceWithAnEntry) {
    // As a PM process the tool moves the window itself instead of starting a copy, so the call
    // appears among the events of this run.
    system_["self"]["type"] = 3;
    ToolRun run = run_in_process(system_, {"/MIN", "/E:view.exe"});
    EXPECT_EQ(run.exitCode, 0);
    json moved = json::array();
    for (const json& e : events_of(run)) {
        if (e["call"] == "WinSetWindowPos") moved.push_back(e["hwnd"]);
    }
    // Pid 42 owns 0x80000420 and 0x80000421, and the action may touch just the first of them. The
    // handles in the array show both which window was taken and that no second one was.
    EXPECT_EQ(moved, json::array({0x80000420}));
}

TEST_F(FirstWithoutWindow, NoInstanceWithAnEntryIsNotFound) {
    // Each erase moves the later entries up, so position 1 is in turn the two windows of pid 42
    // and then XView. Only the command window is left.
    system_["switchList"].erase(1);
    system_["switchList"].erase(1);
    system_["switchList"].erase(1);
    for (const auto& args : {std::vector<std::string>{"/Q", "/E:view.exe"},
                             std::vector<std::string>{"/Q", "/A", "/E:view.exe"}}) {
        ToolRun run = run_tool(system_, args);
        EXPECT_EQ(run.err, kNotFound);
        EXPECT_EQ(run.exitCode, 255);
    }
    // The listing prints its heading and ends with 255, because the program does run. For one that
    // is not running it prints nothing and ends with 2.
    ToolRun run = run_tool(system_, {"/E:view.exe"});
    EXPECT_EQ(run.out, std::string(kHeading) + "\n");
    EXPECT_EQ(run.exitCode, 255);
}

// The lookup asks with the whole 260-byte record, and longer paths are still
// found by their tail.
TEST(ModuleName, PathsUpToTheRecordAndBeyond) {
    // The lengths lie around the edge of the record: 259 characters and the closing null fill 260
    // bytes exactly, 260 characters no longer fit, and 600 is far beyond.
    for (std::size_t length :
         {std::size_t{258}, std::size_t{259}, std::size_t{260}, std::size_t{600}}) {
        // "C:\" takes 3 characters and "\LONG.EXE" takes 9, so 12 are left out of the filler to
        // make the whole path exactly as long as wanted.
        std::string dir = "C:\\" + std::string(length - 12, 'D');
        std::string module = dir + "\\LONG.EXE";
        ASSERT_EQ(module.size(), length);
        json system = instances_system();
        system["processes"].push_back({{"pid", 80}, {"ppid", 1}, {"module", module}});
        system["switchList"].push_back({{"pid", 80}, {"title", "Long"}});
        // The full path needs all of its characters compared, the short name just the end, which
        // is the part that a cut at the record's size would lose.
        for (const std::string& name : {module, std::string("long.exe")}) {
            ToolRun run = run_tool(system, {"/Q", "/E:" + name});
            EXPECT_EQ(run.exitCode, 0) << length << " " << name.size();
        }
    }
}

TEST(OwnSession, GrandparentOwnsTheEntry) {
    // The tool's parent becomes ZIP.EXE, pid 70, which has no entry. The walk has to go on to its
    // parent, 18, which owns the command window.
    json system = instances_system();
    system["self"]["ppid"] = 70;
    ToolRun run = run_tool(system, {"/TH", "/V"});
    EXPECT_EQ(run.exitCode, 0);
    // The columns are the handle, the owner's pid in hex (0x0012 is 18), the type and the title.
    EXPECT_NE(run.out.find("0x80000010 0x0012 OS/2 win OS/2 Window\n"), std::string::npos);
}

TEST(OwnSession, AncestorThatEndedIsStillTested) {
    json system = instances_system();
    // The parent is pid 40, whose process is then removed while its entry "View one" stays. The
    // pid has to be looked for in the window list even though the process list no longer knows it.
    system["self"]["ppid"] = 40;
    system["processes"].erase(1);
    ToolRun run = run_tool(system, {"/TH"});
    EXPECT_EQ(run.out, std::string(kHeading) + "\nView one\n");
}

TEST(OwnSession, ParentCycleEndsTheWalk) {
    json system = instances_system();
    // 90 and 91 are each other's parent and neither has an entry, so a walk that stops only at an
    // owner or at a missing parent would go round forever. It must end and report that no session
    // was found.
    system["self"]["ppid"] = 90;
    system["processes"].push_back({{"pid", 90}, {"ppid", 91}});
    system["processes"].push_back({{"pid", 91}, {"ppid", 90}});
    ToolRun run = run_tool(system, {"/TH"});
    EXPECT_EQ(run.err, "error: cannot determine pid of textmode session.\r\n");
    EXPECT_EQ(run.exitCode, 255);
}

TEST(OwnSession, ActionRelaunchesWithTheOwnersPid) {
    json system = instances_system();
    // As in the grandparent case, the owner is found at pid 18 by way of 70. The command line for
    // the started copy must then name that pid, 18 as 0x0012, because the user gave no identifier.
    system["self"]["ppid"] = 70;
    ToolRun run = run_tool(system, {"/Minimize"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    json events = events_of(run);
    // Stops the test here if events are missing, as the lines below index into the array. The
    // start of the session comes third, after a sleep and the creation of the queue.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[2]["call"], "DosStartSession");
    EXPECT_EQ(events[2]["pgmInputs"], "/Minimize /PID:0x0012");
}

TEST(Traced, MaximizeEditorFromATextWindow) {
    ToolRun run = run_tool(editor_system(), {"/MA", "Editor"});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);
    // Takes the events straight from the file, where "by" tells who made the call: 64 is the tool
    // in the text window, 65 the PM copy that it starts.
    json events = run.state["events"];
    ASSERT_EQ(events.size(), 4u) << events.dump(1);
    EXPECT_EQ(events[0], json::parse(R"({"call": "DosSleep", "by": 64, "ms": 0})"));
    // The part 0040 is the tool's pid, 64 in hex.
    EXPECT_EQ(events[1], json::parse(R"({"call": "DosCreateQueue", "by": 64,
                                         "name": "\\QUEUES\\TASKHERD\\0040\\12000000", "rc": 0})"));
    EXPECT_EQ(events[2]["call"], "DosStartSession");
    EXPECT_EQ(events[2]["pgmInputs"], "/MA Editor");
    // The same name as the queue created just before. DosStartSession reports the end of the child
    // session there, so the queue must exist before the session is started.
    EXPECT_EQ(events[2]["termQ"], "\\QUEUES\\TASKHERD\\0040\\12000000");
    EXPECT_EQ(events[2]["sessionType"], 3);
    EXPECT_EQ(events[2]["related"], 1);
    EXPECT_EQ(events[2]["fgBg"], 1);
    EXPECT_EQ(events[2]["inheritOpt"], 1);
    EXPECT_EQ(events[2]["rc"], 0);
    // The window call comes from 65, so the copy did the work and not the text-mode tool. The
    // handle 2147484160 is the editor's 0x80000200.
    EXPECT_EQ(events[3], json::parse(R"({"call": "WinSetWindowPos", "by": 65,
        "hwnd": 2147484160, "behind": 0, "x": 0, "y": 0, "cx": 0, "cy": 0, "fl": 2056,
        "ok": true})"));
    // Also checks the result in the file, as the recorded call alone would not show that the
    // window's state changed.
    EXPECT_EQ(run.state["switchList"][1]["state"], "maximized");
}

}  // namespace
