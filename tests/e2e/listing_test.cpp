// End to end: the plain, verbose and debug listings and the help screens.
#include <gtest/gtest.h>

#include <algorithm>

#include "tool_run.h"

namespace {

using nlohmann::json;

// Runs the tool over the fixed window list from desktop() and compares what it prints byte for
// byte, together with its error output and exit code. The Listing cases share one test body, which
// also compares the recorded system calls, so a listing that starts making an extra call fails
// even when its text is right. The eCS test alters the same desktop by adding a module and expects
// another type name for the same window. The Help tests check the beginning, some middle passages
// and the end of the screens instead of the whole text.
const char* const kHwndColumns =
    "\r\nhwnd       PID    type     title\r\n"
    "---------  ------ -------- ------------------------------------------\r\n";
// Expected when /D is given along with /V: the first column then holds the switch handle as ten
// decimal digits instead of the window handle in hex. The other columns stay the same.
const char* const kSwitchColumns =
    "\r\nhswitch    PID    type     title\r\n"
    "---------  ------ -------- ------------------------------------------\r\n";

json desktop() {
    return json::parse(R"({
      "processes": [
        {"pid": 18, "ppid": 1, "type": 2, "module": "C:\\OS2\\CMD.EXE"},
        {"pid": 32, "ppid": 1, "type": 3, "module": "C:\\OS2\\PMSHELL.EXE"},
        {"pid": 300, "ppid": 32, "type": 1, "module": "C:\\OS2\\MDOS\\DOSWIN.EXE"}
      ],
      "switchList": [
        {"hswitch": 7, "hwnd": "0x80000010", "pid": 18, "title": "OS/2 Window", "progType": 2},
        {"hswitch": 8, "hwnd": "0x80000200", "pid": 32, "title": "Desktop", "progType": 3},
        {"hswitch": 9, "hwnd": "0x80000300", "pid": 32, "title": "Hidden helper",
         "visibility": 1, "progType": 3},
        {"hswitch": 10, "hwnd": "0x80000400", "pid": 300, "title": "DOS Window", "progType": 7},
        {"hswitch": 11, "hwnd": "0x80000500", "pid": 4660, "title": "Odd one", "progType": 9},
        {"hswitch": 12, "hwnd": "0x80000600", "pid": 32, "title": "Fifth", "progType": 5}
      ]
    })");
}

// One command line with the complete text and exit code expected from it.
struct ListingCase {
    const char* name;
    std::vector<std::string> args;
    std::string out;
    int exitCode;
};

class Listing : public testing::TestWithParam<ListingCase> {};

TEST_P(Listing, PrintsExactly) {
    const ListingCase& c = GetParam();
    ToolRun run = run_tool(desktop(), c.args);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, c.exitCode);
    // Only the verbose list names session types, which asks whether this is eComStation.
    bool verbose = std::find(c.args.begin(), c.args.end(), "/V") != c.args.end();
    // The module is absent from desktop(), so the load is expected to fail with rc 2 and no
    // DosFreeModule follows.
    json ecsQuestion = {{"call", "DosLoadModule"}, {"name", "SECURIT2"}, {"rc", 2}};
    // The comparison covers the whole event list, so a plain listing must leave no events at all.
    // For the /WAIT case this means that no sleep may be recorded either.
    EXPECT_EQ(events_of(run), verbose ? json::array({ecsQuestion}) : json::array());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Listing,
    testing::Values(
        ListingCase{"NoArguments",
                    {},
                    std::string(kHeading) + "\nOS/2 Window\nDesktop\nDOS Window\nOdd one\nFifth\n",
                    0},
        ListingCase{"DashList",
                    {"-l"},
                    std::string(kHeading) + "\nOS/2 Window\nDesktop\nDOS Window\nOdd one\nFifth\n",
                    0},
        ListingCase{"AllShowsInvisible",
                    {"/L", "/A"},
                    std::string(kHeading) +
                        "\nOS/2 Window\nDesktop\nHidden helper\nDOS Window\nOdd one\nFifth\n",
                    0},
        ListingCase{"Verbose",
                    {"/V"},
                    std::string(kHeading) + kHwndColumns +
                        "0x80000010 0x0012 OS/2 win OS/2 Window\n"
                        "0x80000200 0x0020 PM       Desktop\n"
                        "0x80000400 0x012c DOS win  DOS Window\n"
                        "0x80000500 0x1234 ???      Odd one\n"
                        "0x80000600 0x0020 5        Fifth\n",
                    0},
        ListingCase{"VerboseDebug",
                    {"/V", "/D"},
                    std::string(kHeading) + kSwitchColumns +
                        "0000000007 0x0012 OS/2 win OS/2 Window\n"
                        "0000000008 0x0020 PM       Desktop\n"
                        "0000000010 0x012c DOS win  DOS Window\n"
                        "0000000011 0x1234 ???      Odd one\n"
                        "0000000012 0x0020 5        Fifth\n",
                    0},
        ListingCase{"DebugWithoutVerboseChangesNothing",
                    {"/D"},
                    std::string(kHeading) + "\nOS/2 Window\nDesktop\nDOS Window\nOdd one\nFifth\n",
                    0},
        ListingCase{"ExactTitle", {"Desktop"}, std::string(kHeading) + "\nDesktop\n", 0},
        ListingCase{"TitleCaseCounts", {"desktop"}, std::string(kHeading) + "\n", 255},
        ListingCase{"InvisibleTitleNeedsAll", {"Hidden helper"}, std::string(kHeading) + "\n", 255},
        ListingCase{"ByPidIncludesInvisible",
                    {"/P:0x20"},
                    std::string(kHeading) + "\nDesktop\nHidden helper\nFifth\n",
                    0},
        ListingCase{
            "ByWindowHandle", {"/HW:0x80000400"}, std::string(kHeading) + "\nDOS Window\n", 0},
        ListingCase{
            "WaitDoesNotWaitForList", {"/WAIT:3", "Editor"}, std::string(kHeading) + "\n", 255}),
    [](const testing::TestParamInfo<ListingCase>& info) { return info.param.name; });

// The simulated system keeps a window-list entry's 63 bytes of title: what
// lies beyond them is neither listed nor matched.
TEST(Listing, SimulatedTitlesKeepTheEntrysLimit) {
    const std::string cut = std::string(60, 'a') + "bcd";
    json system = json::parse(R"({"processes": [{"pid": 18, "ppid": 1, "type": 3,
                                   "module": "C:\\OS2\\E.EXE"}]})");
    system["switchList"] = {{{"pid", 18}, {"title", cut + "efgh"}}};
    EXPECT_EQ(run_tool(system, {"/L"}).out, std::string(kHeading) + "\n" + cut + "\n");
    EXPECT_EQ(run_tool(system, {cut}).exitCode, 0);
    EXPECT_EQ(run_tool(system, {cut + "efgh"}).exitCode, 255);
    EXPECT_EQ(run_tool(system, {"/X:efgh"}).exitCode, 255);
}

TEST(Listing, EcsNamesTheTextSessions) {
    json system = desktop();
    system["system"]["modules"] = {"SECURIT2"};
    ToolRun run = run_tool(system, {"/V", "/P:18"});
    EXPECT_EQ(run.out,
              std::string(kHeading) + kHwndColumns + "0x80000010 0x0012 eCS win  OS/2 Window\n");
    EXPECT_EQ(events_of(run), json::parse(R"([
        {"call": "DosLoadModule", "name": "SECURIT2", "rc": 0},
        {"call": "DosFreeModule", "name": "SECURIT2"}])"));
}

TEST(Help, ActionsScreen) {
    ToolRun run = run_tool(desktop(), {"/?"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(run.out.rfind("\r\nTASKHERD V1.07 - ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\r\n\r\nSyntax: TASKHERD [action] [programid]\r\n"
                           "        TASKHERD /?|/??\r\n\r\n"
                           "  /? - help for actions, /?? - help for program identifiers\r\n"
                           "\r\nvalid actions for programs and its windows:\r\n"),
              std::string::npos)
        << run.out;
    std::string tail = "performs action on invisible programs \r\n";
    // Must stop the test when the output is too short: the unsigned subtraction below would wrap
    // around and substr would throw.
    ASSERT_GE(run.out.size(), tail.size());
    EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail);
}

TEST(Help, IdentifiersScreenNamesTheTool) {
    ToolRun run = run_tool(desktop(), {"/??"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("  /THissession        - act on window where TASKHERD runs in "
                           "(default)\r\n"),
              std::string::npos)
        << run.out;
    std::string tail = "xxxx.exe - act on program running this executable\r\n";
    ASSERT_GE(run.out.size(), tail.size());
    EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail);
}

// The identifiers switch comes first on the command line and still loses, so the order of the two
// does not decide. The state error set in the system must not reach the exit code, because help
// needs nothing from the window list.
TEST(Help, SingleQuestionMarkWinsAndNoSnapshotIsTaken) {
    json system = desktop();
    system["system"]["sysStateError"] = 5;
    ToolRun run = run_tool(system, {"/??", "/?"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("valid actions"), std::string::npos);
    EXPECT_EQ(run.out.find("valid program identifiers"), std::string::npos);
}

// Help may not be printed as soon as its switch is met: the later bad argument must leave standard
// output empty. The message shows the argument in upper case.
TEST(Help, BadArgumentAfterHelpIsAnError) {
    ToolRun run = run_tool(desktop(), {"/?", "/bogus"});
    EXPECT_EQ(run.exitCode, 87);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "error: Invalid parameter /BOGUS\r\n");
}

}  // namespace
