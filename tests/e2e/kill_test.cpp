// End to end: Kill by executable, own session, pid and title, with the forced
// path through "/dev/fastio$".
#include <gtest/gtest.h>

#include "tool_run.h"

namespace {

using nlohmann::json;

// The tool runs as pid 64, started by 18. Three processes share X.EXE: 70 ends at once, 71 after
// 300 ms, and 72 has no window. Tests change entries by position, [1] being 70 and [2] being 71,
// so the order must stay; it also decides which instance comes first.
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

json kill_event(int pid, int rc) {
    return {{"call", "DosKillProcess"}, {"action", 1}, {"pid", pid}, {"rc", rc}};
}

// An rc of 0 means that the driver opened; the cases without the driver expect 110.
json open_event(int rc) { return {{"call", "DosOpen"}, {"name", "/dev/fastio$"}, {"rc", rc}}; }

// Keeps the order of the state, so the expected arrays must list the pids in that order too.
json pids_of(const json& state) {
    json pids = json::array();
    for (const json& p : state["processes"]) pids.push_back(p["pid"]);
    return pids;
}

TEST(Kill, AllInstancesOneAfterAnother) {
    ToolRun run = run_tool(kill_system(), {"/Kill", "/All", "/Exename:x.exe"});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);
    json sleep = {{"call", "DosSleep"}, {"ms", 100}};
    // 70 ends at once and needs no sleep. 71 takes 300 ms, hence three sleeps of 100 ms before 72
    // gets its turn.
    EXPECT_EQ(events_of(run), json::array({kill_event(70, 0), kill_event(71, 0), sleep, sleep,
                                           sleep, kill_event(72, 0)}));
    EXPECT_EQ(pids_of(run.state), json::array({18}));
    // The entries of 70 and 71 went away with their processes, which leaves the window of 18.
    EXPECT_EQ(run.state["switchList"].size(), 1u);
}

TEST(Kill, WithoutAllOnlyTheFirstInstance) {
    ToolRun run = run_tool(kill_system(), {"/K", "/E:x.exe"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(events_of(run), json::array({kill_event(70, 0)}));
    EXPECT_EQ(pids_of(run.state), json::array({18, 71, 72}));
}

TEST(Kill, OwnSessionKillsTheProcessThatStartedTheTool) {
    ToolRun run = run_tool(kill_system(), {"/K", "/A"});
    EXPECT_EQ(run.exitCode, 0);
    // With neither name nor title the target is the parent, 18, and not the tool's own pid 64; /A
    // adds no further kill.
    EXPECT_EQ(events_of(run), json::array({kill_event(18, 0)}));
}

TEST(Kill, ByTitleKillsTheEntrysProcess) {
    ToolRun run = run_tool(kill_system(), {"/K", "X two"});
    EXPECT_EQ(run.exitCode, 0);
    // 71 needs 300 ms to end, but without /A no sleep follows the kill.
    EXPECT_EQ(events_of(run), json::array({kill_event(71, 0)}));
}

TEST(Kill, ProcessThatNeverEndsIsAskedAgainThenGivenUp) {
    json system = kill_system();
    // Far longer than the tool waits, so the process is still there when the waiting ends.
    system["processes"][1]["exitDelayMs"] = 60000;
    ToolRun run = run_tool(system, {"/K", "/A", "/E:x.exe"});
    EXPECT_EQ(run.out, "Kill already pending for process pid 0046\n");
    EXPECT_EQ(run.exitCode, 162);
    json events = events_of(run);
    // Event 0 is the first kill, 1 to 49 are sleeps, about 4.9 seconds together, 50 is the second
    // kill and 51 the attempt to open the driver. Nothing follows, so 71 and 72 are not tried
    // after this failure, despite /A.
    ASSERT_EQ(events.size(), 52u);
    EXPECT_EQ(events[49], (json{{"call", "DosSleep"}, {"ms", 100}}));
    EXPECT_EQ(events[50], kill_event(70, 162));
    EXPECT_EQ(events[51], open_event(110));
}

struct RefusalCase {
    const char* name;
    json process;  // merged into process 70
    // Whether the simulated driver can be opened, which decides if a forced kill is tried at all.
    bool fastio;
    std::string out;
    int exitCode;
    json events;
};

class Refusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, PrintsExactly) {
    const RefusalCase& c = GetParam();
    json system = kill_system();
    // The true merges nested objects; the keys of process 70 that the case does not name, such as
    // pid and module, stay.
    system["processes"][1].update(c.process, true);
    system["system"]["fastio"] = c.fastio;
    ToolRun run = run_tool(system, {"/K", "/E:x.exe"});
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(events_of(run), c.events);
}

json ioctl_event(int pid, int rc) {
    return {{"call", "DosDevIOCtl"}, {"category", 118}, {"function", 101}, {"pid", pid},
            {"rc", rc}};
}
// Carries no rc, unlike the other events here.
const json kCloseEvent = {{"call", "DosClose"}, {"name", "/dev/fastio$"}};

// When the driver does not open, no "force kill" is printed and the message follows directly. Once
// opened it is closed again, whether the forced kill works or not. If that kill fails with 31, the
// message and the exit code still carry the first code, 5. Pid 70 is printed in hex as 0046.
INSTANTIATE_TEST_SUITE_P(
    Paths, Refusal,
    testing::Values(
        RefusalCase{"NoDriver", {{"killRc", 5}}, false,
                    "Error killing process pid 0046 (rc=5)\n", 5,
                    json::array({kill_event(70, 5), open_event(110)})},
        RefusalCase{"ForcedKillSucceeds", {{"killRc", 5}}, true, "force killok", 0,
                    json::array({kill_event(70, 5), open_event(0), ioctl_event(70, 0),
                                 kCloseEvent})},
        RefusalCase{"ForcedKillFails", {{"killRc", 5}, {"forceKillRc", 31}}, true,
                    "force killerrorError killing process pid 0046 (rc=5)\n", 5,
                    json::array({kill_event(70, 5), open_event(0), ioctl_event(70, 31),
                                 kCloseEvent})},
        RefusalCase{"AlreadyPending", {{"killRc", 162}}, false,
                    "Kill already pending for process pid 0046\n", 162,
                    json::array({kill_event(70, 162), open_event(110)})}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST(Kill, ForcedKillIsGermanToo) {
    json system = kill_system();
    system["processes"][1]["killRc"] = 5;
    system["processes"][1]["forceKillRc"] = 31;
    system["system"]["fastio"] = true;
    ToolRun run = run_tool(system, {"/K", "/E:x.exe"}, {{"TASKHERD_LANGUAGE", "deu"}});
    // \x94 is the o umlaut in code page 850. The progress text and its result are German, while
    // the line about the process stays English.
    EXPECT_EQ(run.out, "forciere Zerst\x94rungFehlerError killing process pid 0046 (rc=5)\n");
}

// Every selected entry is tried; the first failed kill gives the exit code.
TEST(Kill, FailureByTitleGivesTheFirstFailedCode) {
    json system = kill_system();
    system["processes"][1]["killRc"] = 5;
    // Three entries now share the title: 70, which refuses, 72, which can be killed, and one
    // without a pid, reported as pid 0000 with code 303.
    system["switchList"].push_back({{"hwnd", "0x80000720"}, {"pid", 72}, {"title", "X one"}});
    system["switchList"].push_back({{"hwnd", "0x80000730"}, {"title", "X one"}});
    ToolRun run = run_tool(system, {"/K", "/A", "X one"});
    EXPECT_EQ(run.out,
              "Error killing process pid 0046 (rc=5)\nError killing process pid 0000 (rc=303)\n");
    EXPECT_EQ(run.exitCode, 5);
    json kills = json::array();
    for (const json& e : events_of(run)) {
        // The refused kills can also log attempts to open the driver, which do not matter here.
        if (e["call"] == "DosKillProcess") kills.push_back(e);
    }
    EXPECT_EQ(kills, json::array({kill_event(70, 5), kill_event(72, 0), kill_event(0, 303)}));
    EXPECT_EQ(pids_of(run.state), json::array({18, 70, 71}));
}

// Asked again while it is going, a program would get a kill pending (162).
TEST(Kill, ProgramWithSeveralWindowsIsKilledOnce) {
    json system = kill_system();
    system["processes"][2]["exitDelayMs"] = 300;
    // A second window of 71 with the same title, so the title selects the same pid twice.
    system["switchList"].push_back({{"hwnd", "0x80000711"}, {"pid", 71}, {"title", "X two"}});
    ToolRun run = run_tool(system, {"/K", "/A", "X two"});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(events_of(run), json::array({kill_event(71, 0)}));
}

TEST(Kill, WindowWithoutAPidIsAFailure) {
    json system = kill_system();
    system["switchList"].push_back({{"hwnd", "0x80000730"}, {"title", "Nobody"}});
    ToolRun run = run_tool(system, {"/K", "Nobody"});
    EXPECT_EQ(run.out, "Error killing process pid 0000 (rc=303)\n");
    // An exit status keeps the low 8 bits, so 303 arrives as 47.
    EXPECT_EQ(run.exitCode, 303 % 256);
}

}  // namespace
