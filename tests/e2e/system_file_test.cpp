// End to end: a system file that is missing or invalid, number spellings, and
// a command that changes nothing leaving the file as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "tool_run.h"

namespace {

using nlohmann::json;

// Binary mode keeps each byte as stored, so comparing the result with the text written shows even
// a changed line end. A file that cannot be opened reads as an empty string, not as an error.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string write_temp(const std::string& text) {
    // mkdtemp writes the chosen name over the six X's, so this must be a writable array and not a
    // pointer to a literal. The new directory lets every call use the same file name without
    // meeting an earlier file.
    char dir[] = "/tmp/taskherd-file-XXXXXX";
    std::string path = std::string(mkdtemp(dir)) + "/system.json";
    // The stream is a temporary that is flushed and closed at the end of this statement, so the
    // tool started afterwards finds the whole text on disk.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(SystemFile, MissingFileNamesIt) {
    ToolRun run = run_tool_on("/nonexistent/dir/system.json", {"/L"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins with
    // this prefix".
    EXPECT_EQ(run.err.rfind("taskherd: /nonexistent/dir/system.json: ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
}

struct InvalidCase {
    const char* name;
    std::string text;
    std::string fault;  // a part of the line that must be there
};

class Invalid : public testing::TestWithParam<InvalidCase> {};

// The command is kill with /A, so a tool that went on after the fault could change the file.
// Refusal means exit code 1, nothing on standard output, one short line on standard error and the
// same bytes on disk.
TEST_P(Invalid, OneLineAndTheFileUntouched) {
    const InvalidCase& c = GetParam();
    std::string path = write_temp(c.text);
    ToolRun run = run_tool_on(path, {"/K", "/A"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("taskherd: " + path + ": ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.fault), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
    // Bounded, and nothing in it that a terminal would act on.
    EXPECT_LT(run.err.size(), path.size() + 300) << run.err.substr(0, 400);
    // The last character is left out because it is the newline counted above. A byte from 0x80 up
    // fails whether char is signed (it is negative, below 0x20) or unsigned (it is above 0x7E).
    EXPECT_TRUE(std::all_of(run.err.begin(), run.err.end() - 1, [](char ch) {
        return ch >= 0x20 && ch < 0x7F;
    })) << run.err;
    EXPECT_EQ(read_file(path), c.text);
}

// Columns count from 1. In DeepNesting the text before the brackets takes 6 columns and its object
// is level 1, so the 64th bracket, at column 6 + 64 = 70, opens level 65. In
// DuplicateFieldDeepDown column 50 is the opening quote of the second "pid". Quoted input is cut
// to 40 characters: 40 nines, or the quote and 39 letters.
INSTANTIATE_TEST_SUITE_P(
    Faults, Invalid,
    testing::Values(
        InvalidCase{"Syntax", "{\n  \"self\": {\"pid\": 64,,}\n}\n", "line 2"},
        InvalidCase{"NotAnObject", "[1, 2]\n", ""},
        InvalidCase{"PidNotANumber", R"({"processes": [{"pid": "abc"}]})", "processes[0].pid"},
        InvalidCase{"NegativePid", R"({"processes": [{"pid": -5}]})", "processes[0].pid"},
        InvalidCase{"TitleNotText", R"({"switchList": [{"title": 5}]})", "switchList[0].title"},
        InvalidCase{"Empty", "", ""},
        // A pid that OS/2's 16-bit records cannot hold would reach the kill
        // as its low 16 bits: 70000 is 4464.
        InvalidCase{"PidAbove16Bits",
                    R"({"processes": [{"pid": 4464, "module": "C:\\SMALL.EXE"},
                                      {"pid": 70000, "module": "C:\\BIG.EXE"}]})",
                    "processes[1].pid: expected a number from 0 to 65535"},
        InvalidCase{"SelfPidAbove16Bits", R"({"self": {"pid": 65536}})", "self.pid"},
        InvalidCase{"NumberNoDoubleHolds", R"({"self": {"type": 1e400}})", "number overflow"},
        InvalidCase{"MillionDigits", "{\"x\": " + std::string(1000000, '9') + "}",
                    "number overflow parsing '" + std::string(40, '9') + "...'"},
        InvalidCase{"DeepNesting",
                    "{\"x\": " + std::string(80000, '[') + std::string(80000, ']') + "}",
                    "line 1, column 70: nested deeper than 64 levels"},
        InvalidCase{"HugeUnterminatedString", "{\"x\": \"" + std::string(20000000, 'a'),
                    "missing closing quote; last read: '\"" + std::string(39, 'a') + "...'"},
        InvalidCase{"UnprintableBytes", "{\"x\": \"\x1b[2J\x07\"}",
                    "control character U+001B (ESC) must be escaped"},
        // A second list would replace the first, and the write-back lose it.
        InvalidCase{"DuplicateList",
                    "{\"switchList\": [{\"title\": \"A\"}],\n  \"switchList\": []}",
                    "line 2, column 3: duplicate key \"switchList\""},
        InvalidCase{"DuplicateFieldDeepDown",
                    R"({"processes": [{"pid": 5}, {"pid": 6, "ppid": 1, "pid": 7}]})",
                    "line 1, column 50: duplicate key \"pid\""},
        // The log is kept as text, yet checked like the rest.
        InvalidCase{"DuplicateFieldInAnEvent",
                    R"({"events": [{"call": "A"}, {"call": "B", "call": "C"}]})",
                    "line 1, column 42: duplicate key \"call\""},
        InvalidCase{"EventsNotAList", R"({"events": {"call": "A"}})", "events: expected"},
        InvalidCase{"EventsTooDeep",
                    "{\"events\": [" + std::string(70, '[') + std::string(70, ']') + "]}",
                    "nested deeper than 64 levels"}),
    [](const testing::TestParamInfo<InvalidCase>& info) { return info.param.name; });

// Opening a FIFO for reading waits until there is a writer, and /dev/zero never ends. The tool has
// to look at the kind of file before reading, or this test would hang.
TEST(SystemFile, RefusesWhatIsNotARegularFile) {
    // The name lies in the new directory beside the empty system.json, so mkfifo cannot meet an
    // existing file.
    std::string fifo = write_temp("") + ".fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        ToolRun run = run_tool_on(path, {"/L"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "taskherd: " + path + ": not a regular file\n");
    }
}

TEST(SystemFile, HostWithoutSystemFileFailsClearly) {
    // The empty values unset both display variables, so the result does not depend on the desktop
    // the tests run under.
    ToolRun run = run_tool(json::object(), {"/L"},
                           {{"TASKHERD_SYSTEM", "host"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    // Which desktops were looked for, and then what the program says.
    EXPECT_EQ(run.err,
              "error: no desktop found; looked for: sway, kwin, gnome, wlroots "
              "(WAYLAND_DISPLAY=), x11 (DISPLAY=).\r\n"
              "error: Presentation Manager  not available\r\n");
}

TEST(SystemFile, NumbersAsTextAndHex) {
    json system = json::parse(R"({
      "self": {"pid": "64", "ppid": "0x12"},
      "processes": [{"pid": "0x12", "ppid": "1", "type": 2}],
      "switchList": [{"hwnd": "2147483664", "pid": "18", "title": "Text numbers"}]
    })");
    ToolRun run = run_tool(system, {"/V"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Spellings are compared by value: 2147483664 is 0x80000010, and the entry's "18" is the same
    // pid as the process's "0x12", printed as 0x0012.
    EXPECT_NE(run.out.find("0x80000010 0x0012 PM       Text numbers\n"), std::string::npos)
        << run.out;
}

// The text is laid out with an indent of 4. Writing equal JSON back in another layout would fail
// here too, because bytes are compared and not values.
TEST(SystemFile, CommandThatChangesNothingLeavesTheBytes) {
    std::string text = base_system().dump(4) + "\n";
    std::string path = write_temp(text);
    ToolRun run = run_tool_on(path, {"/Q", "OS/2 Window"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(read_file(path), text);
}

// An object without members is a valid system, so it is not refused with exit code 1 like the
// invalid files. With nothing to list, the run ends with 255 and no message.
TEST(SystemFile, DefaultsOfAnEmptyObject) {
    ToolRun run = run_tool(json::object(), {"/V", "/A"});
    EXPECT_EQ(run.exitCode, 255) << run.err;
    EXPECT_EQ(run.err, "");
}

}  // namespace
