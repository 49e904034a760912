// End to end: /X: selects the programs whose titles contain a match; the
// pattern compiled in every pass of a wait, counted in process.
#include <gtest/gtest.h>

#include "tool_run.h"

namespace {

using nlohmann::json;

json titled_desktop() {
    json system = base_system();
    const char* titles[] = {"my program Title here", "PRO title",
                            "EPM - c:\\src\\main.c", "build 2.07",
                            "Caf\xC3\xA9 menu",      "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"};
    long hwnd = 0x80000100;
    for (const char* t : titles) {
        system["switchList"].push_back({{"hwnd", hwnd}, {"pid", 18}, {"title", t}});
        hwnd += 0x100;
    }
    system["switchList"].push_back(
        {{"hwnd", hwnd}, {"pid", 18}, {"title", "hidden program title"}, {"visibility", 1}});
    return system;
}

struct PatternCase {
    const char* name;
    std::vector<std::string> args;
    std::string out;
    int exitCode;
};

class Pattern : public testing::TestWithParam<PatternCase> {};

TEST_P(Pattern, ListsTheMatchingTitles) {
    const PatternCase& c = GetParam();
    ToolRun run = run_tool(titled_desktop(), c.args);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, c.exitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, Pattern,
    testing::Values(
        PatternCase{"HelpExample",
                    {"/X:pro.* [Tt]itle"},
                    (std::string(kHeading) + "\n") + "my program Title here\n",
                    0},
        PatternCase{"AllIncludesInvisible",
                    {"/X:pro.* [Tt]itle", "/A"},
                    (std::string(kHeading) + "\n") +
                        "my program Title here\nhidden program title\n",
                    0},
        PatternCase{
            "Anchors", {"/X:^OS/2 Window$"}, (std::string(kHeading) + "\n") + "OS/2 Window\n", 0},
        PatternCase{"BackslashEscapes",
                    {"/X:c:\\\\src"},
                    (std::string(kHeading) + "\n") + "EPM - c:\\src\\main.c\n",
                    0},
        PatternCase{
            "DigitsAtTheEnd", {"/X:[0-9]+$"}, (std::string(kHeading) + "\n") + "build 2.07\n", 0},
        PatternCase{"BytesAboveAscii",
                    {"/X:Caf\xC3\xA9"},
                    (std::string(kHeading) + "\n") + "Caf\xC3\xA9 menu\n",
                    0},
        PatternCase{"SetOfHighBytes",
                    {"/X:f[\x80-\xFF]"},
                    (std::string(kHeading) + "\n") + "Caf\xC3\xA9 menu\n",
                    0},
        PatternCase{"EmptyPatternMatchesAll",
                    {"/X:"},
                    (std::string(kHeading) + "\n") +
                        "OS/2 Window\nmy program Title here\nPRO title\nEPM - c:\\src\\main.c\n"
                        "build 2.07\nCaf\xC3\xA9 menu\naaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n",
                    0},
        PatternCase{
            "BacktrackingIsBounded", {"/X:(a|aa)*(q|z)"}, (std::string(kHeading) + "\n"), 255},
        PatternCase{"NoMatch", {"/X:zzz"}, (std::string(kHeading) + "\n"), 255}),
    [](const testing::TestParamInfo<PatternCase>& info) { return info.param.name; });

TEST(Pattern, BadPatternEndsBeforeTheSnapshotIsUsed) {
    json system = titled_desktop();
    // Even with PM marked unavailable, the error reported must be the unclosed group in the
    // pattern.
    system["pm"]["available"] = false;
    ToolRun run = run_tool(system, {"/Q", "/X:(ab"});
    EXPECT_EQ(run.err, "error: regular expression not valid: (ab\r\n");
    EXPECT_EQ(run.exitCode, 87);
    EXPECT_EQ(events_of(run), json::array());
}

TEST(Pattern, WaitCompilesInEveryPass) {
    json system = titled_desktop();
    system["timeline"] =
        json::parse(R"([{"atMs": 400, "addEntry": {"pid": 18, "title": "Late Editor"}}])");
    ToolRun run = run_in_process(system, {"/Q", "/W:2", "/X:Ed.tor$"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(events_of(run).size(), 2u);
}

}  // namespace
