// End to end: Kill by executable, own session, pid and title, with the forced
// path through "/dev/fastio$". Cases that pin only the kills, the exit code
// and the processes left run the driver in process.
#include <gtest/gtest.h>

#include <algorithm>

#include "tool_run.h"

namespace {

using nlohmann::json;

// Builds a small simulated system as JSON, runs the tool on it with kill commands, and compares
// the recorded calls, output, exit code and surviving processes. A test takes a fresh system from
// kill_system, may alter it, and hands it to run_tool or run_in_process; the ToolRun that comes
// back carries the event log and the final state. The helpers below build expected events or
// extract parts of that result. Tests address processes by position, so the order matters: index 0
// is pid 18, the tool's parent, and 1 to 3 are pids 70 to 72, which share X.EXE. Pid 72 has no
// switch list entry.
json kill_system() {
    return json::parse(R"({
      "self": {"pid": 64, "ppid": 18, "type": 2},
      "processes": [
        {"pid": 18, "ppid": 1, "type": 2, "module": "C:\\OS2\\CMD.EXE"},
        {"pid": 70, "ppid": 1, "type": 3, "module": "C:\\APPS\\X.EXE"},
        {"pid": 71, "ppid": 1, "type": 3, "module": "C:\\APPS\\X.EXE", "exitDelayMs": 300},
        {"pid": 72, "ppid": 1, "type": 3, "module": "C:\\APPS\\X.EXE"}
      ],
      "switchList": [
        {"hwnd": "0x80000010", "pid": 18, "title": "OS/2 Window", "progType": 2},
        {"hwnd": "0x80000700", "pid": 70, "title": "X one"},
        {"hwnd": "0x80000710", "pid": 71, "title": "X two"}
      ]
    })");
}

// Comparison with a recorded event is by whole object, so an extra or missing field fails as much
// as a wrong rc. The order of keys does not matter.
json kill_event(int pid, int rc) {
    return {{"call", "DosKillProcess"}, {"action", 1}, {"pid", pid}, {"rc", rc}};
}

// The cases below expect rc 0 where the system has fastio set, and 110 where it does not.
json open_event(int rc) { return {{"call", "DosOpen"}, {"name", "/dev/fastio$"}, {"rc", rc}}; }

// Keeps the order of the state's process list, so expected arrays must list the survivors in that
// order too.
json pids_of(const json& state) {
    json pids = json::array();
    for (const json& p : state["processes"]) pids.push_back(p["pid"]);
    return pids;
}

// Filters the log by call name and keeps its order. Tests use it where sleeps or driver calls may
// stand between the events they pin; those that compare events_of directly also assert that
// nothing else was recorded.
json calls_of(const ToolRun& run, const char* call) {
    json found = json::array();
    for (const json& e : events_of(run)) {
        if (e["call"] == call) found.push_back(e);
    }
    return found;
}

// Adds up the durations passed to DosSleep as recorded, not the time the test itself took.
int slept_ms(const ToolRun& run) {
    int ms = 0;
    for (const json& e : calls_of(run, "DosSleep")) ms += e["ms"].get<int>();
    return ms;
}

// Every instance is asked first; then they are waited for together, until
// the slowest (300 ms) has gone.
TEST(Kill, AllInstancesAskedFirstThenWaitedForTogether) {
    ToolRun run = run_tool(kill_system(), {"/Kill", "/All", "/Exename:x.exe"});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);
    json events = events_of(run);
    // An assertion rather than an expectation, as the next check forms begin() + 3, which must not
    // run past the end of a shorter log.
    ASSERT_GE(events.size(), 4u);
    // The three kills must be the very first events: a sleep between them would mean that one
    // instance was waited for before the next was asked.
    EXPECT_EQ(json(events.begin(), events.begin() + 3),
              json::array({kill_event(70, 0), kill_event(71, 0), kill_event(72, 0)}));
    EXPECT_EQ(calls_of(run, "DosKillProcess").size(), 3u);
    EXPECT_GE(slept_ms(run), 300);
    // Pid 71 needs 300 ms; the margin of 100 ms leaves room for the polling step without pinning
    // its length.
    EXPECT_LT(slept_ms(run), 400);
    EXPECT_EQ(pids_of(run.state), json::array({18}));
    // The entries of pids 70 and 71 went with their processes, which leaves only the window of pid
    // 18.
    EXPECT_EQ(run.state["switchList"].size(), 1u);
}

// Ten programs that take a second each to end take about a second in all.
TEST(Kill, AllWaitsForTheSlowestOnly) {
    json system = kill_system();
    // Drops the three stock instances, so that the ten added below are the only matches and the
    // count of kills is exact.
    system["processes"] = json::array({system["processes"][0]});
    for (int pid = 100; pid < 110; ++pid) {
        system["processes"].push_back({{"pid", pid},
                                       {"ppid", 1},
                                       {"type", 3},
                                       {"module", "C:\\APPS\\X.EXE"},
                                       {"exitDelayMs", 1000}});
    }
    ToolRun run = run_in_process(system, {"/K", "/A", "/E:x.exe"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(calls_of(run, "DosKillProcess").size(), 10u);
    EXPECT_GE(slept_ms(run), 1000);
    // Waiting for one after another would add up to 10 x 1000 = 10000 ms, far above this limit.
    EXPECT_LT(slept_ms(run), 1200);
    EXPECT_EQ(pids_of(run.state), json::array({18}));
}

// A refused instance is reported and the others are still killed; the exit
// code is that of the first failure.
TEST(Kill, AllGoesOnPastARefusal) {
    json system = kill_system();
    // Index 1 is pid 70 and index 3 is pid 72. The messages print the pid as four hexadecimal
    // digits, so they show 0046 and 0048. Pid 71, between the two, accepts its kill.
    system["processes"][1]["killRc"] = 5;
    system["processes"][3]["killRc"] = 19;
    ToolRun run = run_tool(system, {"/K", "/A", "/E:x.exe"});
    EXPECT_EQ(run.out,
              "Error killing process pid 0046 (rc=5)\n"
              "Error killing process pid 0048 (rc=19)\n");
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_EQ(calls_of(run, "DosKillProcess"),
              json::array({kill_event(70, 5), kill_event(71, 0), kill_event(72, 19)}));
    EXPECT_EQ(pids_of(run.state), json::array({18, 70, 72}));
}

// Every kill, with or without /All and by any identifier, ends with 0 only
// once the process has gone.
TEST(Kill, EveryKillWaitsUntilTheProcessHasGone) {
    // The three argument lists select pid 70 by executable, by title and by pid. args[1] differs
    // in each, so it tells in a failure message which one was running.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"/K", "/E:x.exe"}, std::vector<std::string>{"/K", "X one"},
          std::vector<std::string>{"/K", "/Pid:70"}}) {
        json system = kill_system();
        // Long enough to show that the tool waits, yet below the 5000 ms after which it would ask
        // again; hence exactly one kill is expected.
        system["processes"][1]["exitDelayMs"] = 2000;
        ToolRun run = run_in_process(system, args);
        EXPECT_EQ(run.exitCode, 0) << args[1];
        EXPECT_EQ(calls_of(run, "DosKillProcess"), json::array({kill_event(70, 0)})) << args[1];
        EXPECT_GE(slept_ms(run), 2000) << args[1];
        EXPECT_EQ(pids_of(run.state), json::array({18, 71, 72})) << args[1];
    }
}

TEST(Kill, WithoutAllOnlyTheFirstInstance) {
    ToolRun run = run_in_process(kill_system(), {"/K", "/E:x.exe"});
    EXPECT_EQ(run.exitCode, 0);
    // The whole log is a single kill: pid 70 has no exit delay, so not even a sleep is recorded.
    EXPECT_EQ(events_of(run), json::array({kill_event(70, 0)}));
    EXPECT_EQ(pids_of(run.state), json::array({18, 71, 72}));
}

// With no identifier the target is the parent named by self.ppid, pid 18, and not the tool's own
// pid 64. /A adds no further kills here.
TEST(Kill, OwnSessionKillsTheProcessThatStartedTheTool) {
    ToolRun run = run_in_process(kill_system(), {"/K", "/A"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(events_of(run), json::array({kill_event(18, 0)}));
}

// A tool whose session has ended (no parent stands for it) kills nothing.
TEST(Kill, OwnSessionWithoutAParentIsNotFound) {
    json system = kill_system();
    system["self"]["ppid"] = 0;
    // Finding the own session fails alike for a kill, a query and a window action, and in each
    // case before a call is recorded.
    for (const char* action : {"/K", "/Q", "/MIN"}) {
        ToolRun run = run_tool(system, {action});
        EXPECT_EQ(run.err, "error: cannot determine pid of textmode session.\r\n") << action;
        EXPECT_EQ(run.exitCode, 255) << action;
        EXPECT_EQ(events_of(run), json::array()) << action;
    }
}

// The tool never signals itself, though it runs the executable named.
TEST(Kill, NeverTheToolItself) {
    json system = kill_system();
    system["processes"].push_back({{"pid", 64}, {"ppid", 18}, {"module", "C:\\APPS\\X.EXE"}});
    // Moves the new last element to the front, giving 64, 18, 70, 71, 72. Left at the end, pid 64
    // would come after pid 70, and a kill of the first match would pass without the tool ever
    // having skipped itself.
    std::rotate(system["processes"].begin(), system["processes"].end() - 1,
                system["processes"].end());
    ToolRun run = run_in_process(system, {"/K", "/E:x.exe"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(calls_of(run, "DosKillProcess"), json::array({kill_event(70, 0)}));
    // After the rotation, indexes 0 and 1 are pids 64 and 18. The tool is now the only process
    // running X.EXE, so the search must end as not found, with code 2 and no kill.
    system["processes"] = json::array({system["processes"][0], system["processes"][1]});
    run = run_in_process(system, {"/K", "/A", "/E:x.exe"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(events_of(run), json::array());
}

TEST(Kill, ByTitleKillsTheEntrysProcess) {
    ToolRun run = run_in_process(kill_system(), {"/K", "X two"});
    EXPECT_EQ(run.exitCode, 0);
    // Only the kills are compared, as pid 71 takes 300 ms to go and its wait may be logged as
    // well.
    EXPECT_EQ(calls_of(run, "DosKillProcess"), json::array({kill_event(71, 0)}));
}

// After 5 s in all the kill is asked again, which is pending: the forced
// kill follows where the driver is installed; else the kill fails.
TEST(Kill, ProcessThatDoesNotEndIsForcedAfterFiveSeconds) {
    for (bool fastio : {false, true}) {
        json system = kill_system();
        system["processes"][1]["exitDelayMs"] = 60000;
        // kill_system has no "system" object; the non-const operator[] creates it on this first
        // use.
        system["system"]["fastio"] = fastio;
        ToolRun run = run_tool(system, {"/K", "/E:x.exe"});
        EXPECT_EQ(run.out, fastio ? "force killok" : "Kill already pending for process pid 0046\n");
        EXPECT_EQ(run.exitCode, fastio ? 0 : 162);
        // The program would need 60000 ms, so the wait runs to its full limit; the sum is exact
        // here, not a range. The second kill then returns 162, which becomes the exit code unless
        // the forced kill succeeds.
        EXPECT_EQ(slept_ms(run), 5000);
        EXPECT_EQ(calls_of(run, "DosKillProcess"),
                  json::array({kill_event(70, 0), kill_event(70, 162)}));
        EXPECT_EQ(pids_of(run.state),
                  fastio ? json::array({18, 71, 72}) : json::array({18, 70, 71, 72}));
    }
}

// One refused kill of pid 70 and what must follow. The events are the complete log in order, so a
// case also pins whether the driver is opened, used and closed.
struct RefusalCase {
    const char* name;
    json process;  // merged into process 70
    bool fastio;
    std::string out;
    int exitCode;
    json events;
};

class Refusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, PrintsExactly) {
    const RefusalCase& c = GetParam();
    json system = kill_system();
    // Merging adds the case's fields to pid 70 and keeps its pid, module and the rest; a plain
    // assignment would lose them.
    system["processes"][1].update(c.process, true);
    system["system"]["fastio"] = c.fastio;
    ToolRun run = run_tool(system, {"/K", "/E:x.exe"});
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(events_of(run), c.events);
}

// The rc is what the forced kill gives: 0 by default, or the forceKillRc set on the process, such
// as 31 below.
json ioctl_event(int pid, int rc) {
    return {
        {"call", "DosDevIOCtl"}, {"category", 118}, {"function", 101}, {"pid", pid}, {"rc", rc}};
}
// Expected after a failed forced kill as well as a successful one: an opened driver is closed on
// both paths.
const json kCloseEvent = {{"call", "DosClose"}, {"name", "/dev/fastio$"}};

// A failed forced kill reports the code of the first refusal: with killRc 5 and forceKillRc 31,
// both the message and the exit code say 5. The progress text ends without a line break, so the
// error follows directly on the same line. A first answer of 162 also leads to an attempt to open
// the driver, but has a message of its own.
INSTANTIATE_TEST_SUITE_P(
    Paths, Refusal,
    testing::Values(RefusalCase{"NoDriver",
                                {{"killRc", 5}},
                                false,
                                "Error killing process pid 0046 (rc=5)\n",
                                5,
                                json::array({kill_event(70, 5), open_event(110)})},
                    RefusalCase{"ForcedKillSucceeds",
                                {{"killRc", 5}},
                                true,
                                "force killok",
                                0,
                                json::array({kill_event(70, 5), open_event(0), ioctl_event(70, 0),
                                             kCloseEvent})},
                    RefusalCase{"ForcedKillFails",
                                {{"killRc", 5}, {"forceKillRc", 31}},
                                true,
                                "force killerrorError killing process pid 0046 (rc=5)\n",
                                5,
                                json::array({kill_event(70, 5), open_event(0), ioctl_event(70, 31),
                                             kCloseEvent})},
                    RefusalCase{"AlreadyPending",
                                {{"killRc", 162}},
                                false,
                                "Kill already pending for process pid 0046\n",
                                162,
                                json::array({kill_event(70, 162), open_event(110)})}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST(Kill, ForcedKillIsGermanToo) {
    json system = kill_system();
    system["processes"][1]["killRc"] = 5;
    system["processes"][1]["forceKillRc"] = 31;
    system["system"]["fastio"] = true;
    ToolRun run = run_tool(system, {"/K", "/E:x.exe"}, {{"TASKHERD_LANGUAGE", "deu"}});
    // Only the progress text is translated; the error line stays English. \x94 is the code page
    // 850 byte for ö, and the escape ends there because r is no hexadecimal digit.
    EXPECT_EQ(run.out, "forciere Zerst\x94rungFehlerError killing process pid 0046 (rc=5)\n");
}

// Every selected entry is tried; the first failed kill gives the exit code.
TEST(Kill, FailureByTitleGivesTheFirstFailedCode) {
    json system = kill_system();
    system["processes"][1]["killRc"] = 5;
    system["switchList"].push_back({{"hwnd", "0x80000720"}, {"pid", 72}, {"title", "X one"}});
    // An entry without a pid is still tried, as pid 0, and fails with 303. The switch list thus
    // gives three matches in the order 70, 72, 0.
    system["switchList"].push_back({{"hwnd", "0x80000730"}, {"title", "X one"}});
    ToolRun run = run_tool(system, {"/K", "/A", "X one"});
    EXPECT_EQ(run.out,
              "Error killing process pid 0046 (rc=5)\nError killing process pid 0000 (rc=303)\n");
    // The later 303 does not replace the 5, nor does the success of pid 72 in between.
    EXPECT_EQ(run.exitCode, 5);
    json kills = json::array();
    for (const json& e : events_of(run)) {
        if (e["call"] == "DosKillProcess") kills.push_back(e);
    }
    EXPECT_EQ(kills, json::array({kill_event(70, 5), kill_event(72, 0), kill_event(0, 303)}));
    EXPECT_EQ(pids_of(run.state), json::array({18, 70, 71}));
}

// Asked again while it is going, a program would get a kill pending (162).
TEST(Kill, ProgramWithSeveralWindowsIsKilledOnce) {
    json system = kill_system();
    system["processes"][2]["exitDelayMs"] = 300;
    // Two entries now carry the same title and pid, so /A selects both windows while only one kill
    // may be sent.
    system["switchList"].push_back({{"hwnd", "0x80000711"}, {"pid", 71}, {"title", "X two"}});
    ToolRun run = run_in_process(system, {"/K", "/A", "X two"});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(calls_of(run, "DosKillProcess"), json::array({kill_event(71, 0)}));
}

TEST(Kill, WindowWithoutAPidIsAFailure) {
    json system = kill_system();
    system["switchList"].push_back({{"hwnd", "0x80000730"}, {"title", "Nobody"}});
    ToolRun run = run_tool(system, {"/K", "Nobody"});
    EXPECT_EQ(run.out, "Error killing process pid 0000 (rc=303)\n");
    // An exit status keeps only the low 8 bits, so 303 arrives as 47; the message above still
    // shows the full number.
    EXPECT_EQ(run.exitCode, 303 % 256);
}

}  // namespace
