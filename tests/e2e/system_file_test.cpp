// End to end: a system file that is missing or invalid, number spellings, and
// a command that changes nothing leaving the file as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tool_run.h"

namespace {

using nlohmann::json;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string write_temp(const std::string& text) {
    char dir[] = "/tmp/taskherd-file-XXXXXX";
    std::string path = std::string(mkdtemp(dir)) + "/system.json";
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(SystemFile, MissingFileNamesIt) {
    ToolRun run = run_tool_on("/nonexistent/dir/system.json", {"/L"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("taskherd: /nonexistent/dir/system.json: ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
}

struct InvalidCase {
    const char* name;
    std::string text;
    std::string fault;  // a part of the line that must be there
};

class Invalid : public testing::TestWithParam<InvalidCase> {};

TEST_P(Invalid, OneLineAndTheFileUntouched) {
    const InvalidCase& c = GetParam();
    std::string path = write_temp(c.text);
    ToolRun run = run_tool_on(path, {"/K", "/A"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("taskherd: " + path + ": ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.fault), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
    EXPECT_EQ(read_file(path), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Invalid,
    testing::Values(
        InvalidCase{"Syntax", "{\n  \"self\": {\"pid\": 64,,}\n}\n", "line 2"},
        InvalidCase{"NotAnObject", "[1, 2]\n", ""},
        InvalidCase{"PidNotANumber", R"({"processes": [{"pid": "abc"}]})", "processes[0].pid"},
        InvalidCase{"NegativePid", R"({"processes": [{"pid": -5}]})", "processes[0].pid"},
        InvalidCase{"TitleNotText", R"({"switchList": [{"title": 5}]})", "switchList[0].title"},
        InvalidCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<InvalidCase>& info) { return info.param.name; });

TEST(SystemFile, HostWithoutSystemFileFailsClearly) {
    ToolRun run = run_tool(json::object(), {"/L"}, {{"TASKHERD_SYSTEM", "host"}, {"DISPLAY", ""}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "error: Presentation Manager  not available\r\n");
}

TEST(SystemFile, NumbersAsTextAndHex) {
    json system = json::parse(R"({
      "self": {"pid": "64", "ppid": "0x12"},
      "processes": [{"pid": "0x12", "ppid": "1", "type": 2}],
      "switchList": [{"hwnd": "2147483664", "pid": "18", "title": "Text numbers"}]
    })");
    ToolRun run = run_tool(system, {"/V"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("0x80000010 0x0012 PM       Text numbers\n"), std::string::npos)
        << run.out;
}

TEST(SystemFile, CommandThatChangesNothingLeavesTheBytes) {
    std::string text = base_system().dump(4) + "\n";
    std::string path = write_temp(text);
    ToolRun run = run_tool_on(path, {"/Q", "OS/2 Window"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(read_file(path), text);
}

TEST(SystemFile, DefaultsOfAnEmptyObject) {
    ToolRun run = run_tool(json::object(), {"/V", "/A"});
    EXPECT_EQ(run.exitCode, 255) << run.err;
    EXPECT_EQ(run.err, "");
}

}  // namespace
