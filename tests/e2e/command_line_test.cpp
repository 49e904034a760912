// End to end: what the command line accepts and how it refuses bad arguments.
#include <gtest/gtest.h>

#include "tool_run.h"

namespace {

using nlohmann::json;

// One refused command line. The name becomes part of the test's name, so it must be unique within
// the table and hold nothing but letters, digits and underscores. The text in err is compared
// whole, so it includes the "error: " prefix and the closing \r\n.
struct RefusedCase {
    const char* name;
    std::vector<std::string> args;
    std::string err;
};

class Refused : public testing::TestWithParam<RefusedCase> {};

// Every bad argument ends the command with its message and 87, prints nothing
// else and leaves the system untouched.
TEST_P(Refused, PrintsOneMessageAndChangesNothing) {
    const RefusedCase& c = GetParam();
    json system = base_system();
    ToolRun run = run_tool(system, c.args);
    EXPECT_EQ(run.err, c.err);
    // An empty output also fixes an order: in HelpThenBadArgument the bad word stands behind
    // --help, so the help may not be printed before the later arguments have been checked.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.exitCode, 87);
    // The state after the run is compared with the whole input, so a single added event or changed
    // window fails the case.
    EXPECT_EQ(run.state, system);
}

// The message shows which check refused the argument. An unknown or misplaced word comes back as
// typed, in capitals and cut before its colon: /foo:1 gives /FOO, and /AP:x behind /P:18 gives
// /AP. A bad value names the keyword in full, so /WO:two gives /WORKSPACE. Numbers, patterns and
// plain arguments are quoted unchanged, which is why "12 " leaves two blanks in its message. Of
// the patterns, [ab meets the end of the text inside regmembers, and *abc is turned down by
// regunit because nothing precedes the star.
INSTANTIATE_TEST_SUITE_P(
    BadArguments, Refused,
    testing::Values(
        RefusedCase{"UnknownWord", {"/foo:1"}, "error: Invalid parameter /FOO\r\n"},
        RefusedCase{"DashPrefixKept", {"-bar"}, "error: Invalid parameter -BAR\r\n"},
        RefusedCase{"LongerThanKeyword", {"/FX"}, "error: Invalid parameter /FX\r\n"},
        RefusedCase{
            "WorkspaceName", {"/WO:two"}, "error: Invalid value for parameter /WORKSPACE\r\n"},
        RefusedCase{"WorkspaceEmpty", {"/WO"}, "error: Invalid value for parameter /WORKSPACE\r\n"},
        RefusedCase{
            "WorkspaceZero", {"/WO:0"}, "error: Invalid value for parameter /WORKSPACE\r\n"},
        RefusedCase{
            "WorkspaceSigned", {"/WO:+2"}, "error: Invalid value for parameter /WORKSPACE\r\n"},
        RefusedCase{"FullscreenMisspelt",
                    {"/FU:onn"},
                    "error: Invalid value for parameter /FULLSCREEN\r\n"},
        RefusedCase{"AboveMisspelt", {"/AB:of"}, "error: Invalid value for parameter /ABOVE\r\n"},
        RefusedCase{"JsonWithAction",
                    {"/J", "/Close", "Editor"},
                    "error: Invalid value for parameter /JSON\r\n"},
        RefusedCase{"GoneWithList", {"/GO"}, "error: Invalid value for parameter /GONE\r\n"},
        RefusedCase{"AppAfterPid", {"/P:18", "/AP:x"}, "error: Invalid parameter /AP\r\n"},
        RefusedCase{"FocusedAfterApp", {"/AP:x", "/FO"}, "error: Invalid parameter /FO\r\n"},
        RefusedCase{"SecondPlainArgument",
                    {"Editor", "Other one"},
                    "error: Invalid parameter Other one\r\n"},
        RefusedCase{"SecondAction", {"/Close", "/Kill"}, "error: Invalid parameter /KILL\r\n"},
        RefusedCase{
            "ThissessionAfterExename", {"/E:x.exe", "/TH"}, "error: Invalid parameter /TH\r\n"},
        RefusedCase{"PatternAfterTitle", {"Editor", "/X:p"}, "error: Invalid parameter /X\r\n"},
        RefusedCase{"SecondPattern", {"/X:a", "/X:b"}, "error: Invalid parameter /X\r\n"},
        RefusedCase{
            "TasklistValue", {"/Tasklist:o"}, "error: Invalid value for parameter /TASKLIST\r\n"},
        RefusedCase{"PosWithoutY", {"/POs:10"}, "error: Invalid value for parameter /POS\r\n"},
        RefusedCase{"PosEmpty", {"/POs"}, "error: Invalid value for parameter /POS\r\n"},
        RefusedCase{"PidTrailingText", {"/Pid:12x"}, "error: Value 12x not numeric\r\n"},
        RefusedCase{"PidTrailingBlank", {"/Pid:12 "}, "error: Value 12  not numeric\r\n"},
        RefusedCase{"HwndLetters", {"/HWnd:zz"}, "error: Value zz not numeric\r\n"},
        RefusedCase{"HAfterActionIsHwnd", {"/Q", "/H:x"}, "error: Value x not numeric\r\n"},
        RefusedCase{"BadPattern", {"/X:[ab"}, "error: regular expression not valid: [ab\r\n"},
        RefusedCase{"PatternFollowsNothing",
                    {"/Q", "/X:*abc"},
                    "error: regular expression not valid: *abc\r\n"},
        // Only the exact spellings --help and --version are the Linux options.
        RefusedCase{"HelpInCapitals", {"--HELP"}, "error: Invalid parameter --HELP\r\n"},
        RefusedCase{"HelpWithOneDash", {"-help"}, "error: Invalid parameter -HELP\r\n"},
        RefusedCase{"HelpShortened", {"--he"}, "error: Invalid parameter --HE\r\n"},
        RefusedCase{
            "HelpThenBadArgument", {"--help", "/bogus"}, "error: Invalid parameter /BOGUS\r\n"},
        RefusedCase{"VersionThenBadArgument",
                    {"--version", "/bogus"},
                    "error: Invalid parameter /BOGUS\r\n"},
        RefusedCase{"DoubleDashAlone", {"Editor", "--"}, "error: Invalid parameter --\r\n"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// --help is /?, then /??, and then the keywords of
// Linux desktops; /? and /?? themselves stay as they were.
TEST(CommandLine, LinuxHelpIsBothScreensAndTheLinuxKeywords) {
    for (const char* language : {"eng", "deu"}) {
        SCOPED_TRACE(language);
        std::map<std::string, std::string> env = {{"TASKHERD_LANGUAGE", language}};
        ToolRun help = run_tool(base_system(), {"--help"}, env);
        std::string actions = run_tool(base_system(), {"/?"}, env).out;
        std::string ids = run_tool(base_system(), {"/??"}, env).out;
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.err, "");
        // This has to be an ASSERT: it leaves the test on failure, whereas substr below would
        // throw if the output were shorter than the two screens together.
        ASSERT_TRUE(help.out.starts_with(actions + ids));
        std::string rest = help.out.substr(actions.size() + ids.size());
        for (const char* keyword : {"/APp:", "/FOcused", "/WOrkspace:n", "/FUllscreen[:ON|OFF]",
                                    "/ABove[:ON|OFF]", "/GOne", "/Json"})
            EXPECT_NE(rest.find(keyword), std::string::npos) << keyword;
    }
    // No language is passed here, and the English heading is expected.
    EXPECT_NE(run_tool(base_system(), {"--help"}).out.find("keywords for Linux desktops:"),
              std::string::npos);
}

// Alone, -h and -? are the help a Linux user asks for; in any other form -h
// keeps its meaning (Hide, or HWnd after an action).
TEST(CommandLine, ShortHelpAloneIsTheActionsScreen) {
    json system = base_system();
    std::string actions = run_tool(system, {"/?"}).out;
    for (const char* arg : {"-h", "-?"}) {
        ToolRun run = run_tool(system, {arg});
        EXPECT_EQ(run.out, actions) << arg;
        EXPECT_EQ(run.exitCode, 0) << arg;
        EXPECT_EQ(run.state, system) << arg;
    }
    // The vector type is spelt out for each element because a range-for cannot deduce a type from
    // nested bare braces. The three forms differ from the help above by a capital, by the slash,
    // and by a second argument.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-H"}, std::vector<std::string>{"/h"},
          std::vector<std::string>{"-h", "OS/2 Window"}}) {
        ToolRun run = run_tool(system, args);
        EXPECT_EQ(run.exitCode, 0) << args[0];
        EXPECT_EQ(run.out.find("Syntax:"), std::string::npos) << args[0];
        // Recorded events show that the command acted instead of printing help. If the key were
        // missing, the lookup would yield a null value, which counts as empty, so the check would
        // fail then too.
        EXPECT_FALSE(run.state["events"].empty()) << args[0];
    }
}

TEST(CommandLine, VersionIsOneLine) {
    json system = base_system();
    // With /K in front the version is still printed, and the unchanged state shows that the action
    // was not carried out. The line ends in \n alone, unlike the error messages with their \r\n.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"}, std::vector<std::string>{"/K", "--version"}}) {
        ToolRun run = run_tool(system, args);
        EXPECT_EQ(run.out, "taskherd 1.07\n");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.state, system);
    }
}

// The exit code is the one sign of this refusal, as both output streams stay empty.
TEST(CommandLine, EmptyExenameStillEndsWith87AndNoMessage) {
    ToolRun run = run_tool(base_system(), {"/E:", "/K"});
    EXPECT_EQ(run.exitCode, 87);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

TEST(CommandLine, BadArgumentNeedsNoSnapshotOrWindowList) {
    json system = base_system();
    // Both sources of system data are made to fail, so the message about the number can appear
    // only if arguments are checked before either failure is reported. The value 0x is a prefix
    // without digits; 0x1F is accepted further down.
    system["system"]["sysStateError"] = 5;
    system["pm"]["available"] = false;
    ToolRun run = run_tool(system, {"/Q", "/Pid:0x"});
    EXPECT_EQ(run.err, "error: Value 0x not numeric\r\n");
    EXPECT_EQ(run.exitCode, 87);
}

TEST(CommandLine, EmptyWordTakesTheFirstOpenKeyword) {
    json system = base_system();
    ToolRun run = run_tool(system, {"/", "OS/2 Window"});
    // The heading and the title show that the lone slash was taken as a listing action and the
    // next argument as its title, not refused as an unknown word.
    EXPECT_EQ(run.out, std::string(kHeading) + "\nOS/2 Window\n");
    EXPECT_EQ(run.exitCode, 0);
}

// An exitCode of 255 still means an accepted command line: the query ran and selected nothing. A
// refused one would end with 87.
struct AcceptedCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
};

class Accepted : public testing::TestWithParam<AcceptedCase> {};

// Accepted forms, seen through Query: 0 when the named program is selected.
TEST_P(Accepted, QueriesTheNamedProgram) {
    const AcceptedCase& c = GetParam();
    json system = base_system();
    // The added entries give the forms below something to find. Process 31 is 0x1F, and its window
    // handle 0x80000200 is 2147484160 in decimal. The window of process 8 answers to the octal
    // 010.
    system["processes"].push_back(
        {{"pid", 31}, {"ppid", 1}, {"type", 3}, {"module", "C:\\APPS\\EDIT.EXE"}});
    system["switchList"].push_back({{"hwnd", "0x80000200"}, {"pid", 31}, {"title", "Editor"}});
    system["switchList"].push_back(
        {{"hwnd", "0x80000300"}, {"pid", 8}, {"title", "Octal eight"}, {"visibility", 1}});
    ToolRun run = run_tool(system, c.args);
    // The error text is attached so that a failure shows whether the arguments were refused or the
    // query found something else.
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Forms, Accepted,
    testing::Values(AcceptedCase{"ShortQuery", {"/q", "Editor"}, 0},
                    AcceptedCase{"PidHex", {"/Q", "/P:0x1F"}, 0},
                    AcceptedCase{"PidOctalIncludesInvisible", {"/Q", "/P:010"}, 0},
                    AcceptedCase{"PidDecimal", {"/Q", "/P:31"}, 0},
                    AcceptedCase{"PidEmptyIsZero", {"/Q", "/P"}, 255},
                    AcceptedCase{"HwndDecimal", {"/Q", "/HW:2147484160"}, 0},
                    AcceptedCase{"HwndAfterActionByH", {"/Q", "/H:0x80000200"}, 0},
                    AcceptedCase{"LastIdentifierWins", {"/Q", "/E:edit.exe", "/P:99"}, 255},
                    AcceptedCase{"PidAfterExename", {"/Q", "/E:nothere.exe", "/P:31"}, 0},
                    AcceptedCase{"ExenameUpperCased", {"/Q", "/E:edit.exe"}, 0},
                    AcceptedCase{"ThissessionAfterAction", {"/Q", "/T"}, 0},
                    AcceptedCase{"ValueWithColons", {"/Q", "/X:a:b"}, 255},
                    AcceptedCase{"PatternKeepsCase", {"/Q", "/X:^Ed"}, 0},
                    AcceptedCase{"PatternCaseCounts", {"/Q", "/X:^ed"}, 255},
                    AcceptedCase{"EmptyArgumentIsAnEmptyTitle", {"/Q", ""}, 255}),
    [](const testing::TestParamInfo<AcceptedCase>& info) { return info.param.name; });

}  // namespace
