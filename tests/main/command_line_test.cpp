// The command-line parser: keyword order, abbreviations and values.
#include "main/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "msg/messages.h"
#include "platform/backend.h"

namespace {

// Gives the width 1024 for SV_CXSCREEN and 768 for any other value asked, so the position tests
// have a fixed screen to be limited to.
LONG screen_value(HWND, LONG which) { return which == SV_CXSCREEN ? 1024 : 768; }

// Only the screen query is filled in; the other members keep their defaults. A parser that came to
// need another platform call would need it added here. Static lifetime keeps the address good for
// as long as the backend is set.
const PlatformBackend kScreen = {.name = "screen", .winQuerySysValue = screen_value};

// Shared by the parameterized suites below, which inherit parse() and the set-up. A test may call
// parse() several times; options_ then describes the last call only.
class Parser : public testing::Test {
protected:
    // Runs once for each suite, so also for every class derived from this one. The language is set
    // before msg_init, which is told to look at that variable; the other order could load texts in
    // the language of the machine.
    static void SetUpTestSuite() {
        platform_set_backend(&kScreen);
        setenv("TASKHERD_LANGUAGE", "eng", 1);
        MessageSetup setup{"taskh", "TASKHERD_LANGUAGE"};
        ASSERT_EQ(msg_init(&setup), 0u);
    }
    // Takes the backend away again so that later suites in the same program do not get this fixed
    // screen.
    static void TearDownTestSuite() { platform_set_backend(nullptr); }

    // Parses copies of `args`, as the start-up would hand them over.
    APIRET parse(std::vector<std::string> args) {
        // The first element stands for the program name, which a real argv has in front of the
        // arguments.
        texts_ = {"taskherd"};
        texts_.insert(texts_.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The pointers are taken only after the vector has its final size. Growing it would move
        // the strings and leave earlier pointers dangling.
        for (std::string& t : texts_) argv.push_back(t.data());
        // A fresh object drops what an earlier parse set, so each call starts from the defaults.
        options_ = CommandOptions{};
        return parse_command_line(static_cast<int>(argv.size()), argv.data(), &options_);
    }

    // A member, not a local, so that pointers in options_ which lead into the arguments stay valid
    // after parse() returns.
    std::vector<std::string> texts_;
    CommandOptions options_;
};

TEST_F(Parser, NoArgumentsKeepEveryDefault) {
    ASSERT_EQ(parse({}), 0u);
    EXPECT_EQ(options_.action, List);
    EXPECT_EQ(options_.idKind, ProgramIdKind::None);
    EXPECT_EQ(options_.waitMs, 5000u);
    EXPECT_EQ(options_.title, nullptr);
    EXPECT_FALSE(options_.actionGiven || options_.idGiven || options_.all || options_.wait);
}

struct ActionCase {
    std::vector<std::string> args;
    ActionCode action;
    ProgramIdKind idKind;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// besides the one from Parser.
class Actions : public Parser, public testing::WithParamInterface<ActionCase> {};

TEST_P(Actions, ShortFormsFollowTheOrder) {
    const ActionCase& c = GetParam();
    ASSERT_EQ(parse(c.args), 0u);
    EXPECT_EQ(options_.action, c.action);
    EXPECT_EQ(options_.idKind, c.idKind);
}

// A short form can depend on what came before it: /T alone is Tasklist, but after /Q has given the
// action it selects this session. In the same way /H is Hide alone and HWnd after /Q, and a second
// /F means Focused. When several selections are given, the last one decides idKind, so /P:5 /HW:1
// ends as HWnd.
INSTANTIATE_TEST_SUITE_P(
    Keywords, Actions,
    testing::Values(ActionCase{{"-l"}, List, ProgramIdKind::None},
                    ActionCase{{"/"}, List, ProgramIdKind::None},
                    ActionCase{{"/q"}, Query, ProgramIdKind::None},
                    ActionCase{{"/C"}, Close, ProgramIdKind::None},
                    ActionCase{{"/M"}, Minimize, ProgramIdKind::None},
                    ActionCase{{"/MA"}, Maximize, ProgramIdKind::None},
                    ActionCase{{"/MINIMIZE"}, Minimize, ProgramIdKind::None},
                    ActionCase{{"/R"}, Restore, ProgramIdKind::None},
                    ActionCase{{"/H"}, Hide, ProgramIdKind::None},
                    ActionCase{{"/T"}, Tasklist, ProgramIdKind::None},
                    ActionCase{{"/K"}, Kill, ProgramIdKind::None},
                    ActionCase{{"/F"}, Foreground, ProgramIdKind::None},
                    ActionCase{{"/B"}, Background, ProgramIdKind::None},
                    ActionCase{{"/AC"}, Activate, ProgramIdKind::None},
                    ActionCase{{"/PO:1,2"}, Pos, ProgramIdKind::None},
                    ActionCase{{"/P:10"}, List, ProgramIdKind::Pid},
                    ActionCase{{"/Q", "/T"}, Query, ProgramIdKind::ThisSession},
                    ActionCase{{"/TH"}, List, ProgramIdKind::ThisSession},
                    ActionCase{{"/Q", "/H:5"}, Query, ProgramIdKind::HWnd},
                    ActionCase{{"/HW:5"}, List, ProgramIdKind::HWnd},
                    ActionCase{{"/E:x", "/P:5"}, List, ProgramIdKind::Pid},
                    ActionCase{{"/P:5", "/HW:1"}, List, ProgramIdKind::HWnd},
                    ActionCase{{"/TH", "/PID:0x1a2b"}, List, ProgramIdKind::Pid},
                    // The keywords after Debug: every older short form keeps
                    // its meaning, the new ones need their second letter.
                    ActionCase{{"/AP:xterm"}, List, ProgramIdKind::App},
                    ActionCase{{"/FO"}, List, ProgramIdKind::Focused},
                    ActionCase{{"/F", "/F"}, Foreground, ProgramIdKind::Focused},
                    ActionCase{{"/WO:2"}, Workspace, ProgramIdKind::None},
                    ActionCase{{"/FU"}, Fullscreen, ProgramIdKind::None},
                    ActionCase{{"/AB"}, Above, ProgramIdKind::None},
                    ActionCase{{"/Q", "/W:1", "/G"}, Query, ProgramIdKind::None},
                    ActionCase{{"/J"}, List, ProgramIdKind::None},
                    ActionCase{{"/FULLSCREEN:off", "/APP:x"}, Fullscreen, ProgramIdKind::App}));

TEST_F(Parser, NewKeywordsTakeTheirValues) {
    ASSERT_EQ(parse({"/APp:Gnome-Terminal", "/WOrkspace:12"}), 0u);
    EXPECT_STREQ(options_.appName, "Gnome-Terminal");
    EXPECT_EQ(options_.workspace, 12u);
    // Mode 0 means that no value was given, 1 is on and 2 is off, in either case of letters. Only
    // the first element spells out std::pair, and the type of the whole list is deduced from it.
    for (auto [word, mode] : {std::pair{"/FU", 0u},
                              {"/FU:on", 1u},
                              {"/FU:OFF", 2u},
                              {"/AB:On", 1u},
                              {"/AB:off", 2u},
                              {"/AB", 0u}}) {
        ASSERT_EQ(parse({word}), 0u) << word;
        EXPECT_EQ(options_.stateMode, mode) << word;
    }
    ASSERT_EQ(parse({"/C", "/GO", "Editor"}), 0u);
    EXPECT_TRUE(options_.gone);
    ASSERT_EQ(parse({"/J", "/L"}), 0u);
    EXPECT_TRUE(options_.json);
    // Json and GOne are checked against the action once the line is read.
    EXPECT_EQ(parse({"/J", "/Q"}), 87u);
    EXPECT_EQ(parse({"/GO", "/K"}), 87u);
    // A workspace number too large for 32 bits is an error, unlike a pid or a waiting time, which
    // are limited to the nearest value that fits.
    EXPECT_EQ(parse({"/WO:99999999999"}), 87u);
}

// /A alone sets only the flag and leaves the action at its default; one more letter, /AC, is
// needed for Activate.
TEST_F(Parser, AIsAllAndAcIsActivate) {
    ASSERT_EQ(parse({"/A"}), 0u);
    EXPECT_TRUE(options_.all);
    EXPECT_EQ(options_.action, List);
}

// The later option decides idKind, but both values and both flags survive, so neither condition is
// lost. The executable name is turned into capitals, unlike a title or pattern.
TEST_F(Parser, ExenameAndPidBothRemembered) {
    ASSERT_EQ(parse({"/Exename:x.exe", "/Pid:5"}), 0u);
    EXPECT_EQ(options_.idKind, ProgramIdKind::Pid);
    EXPECT_TRUE(options_.exeNameGiven);
    EXPECT_TRUE(options_.pidGiven);
    EXPECT_STREQ(options_.exeName, "X.EXE");
    EXPECT_EQ(options_.pid, 5);
}

// Only the first colon separates keyword and value; later ones belong to the pattern. A pattern is
// stored as a title and does not count as a program id.
TEST_F(Parser, PatternKeepsItsCaseAndColons) {
    ASSERT_EQ(parse({"/x:Pro.*:b"}), 0u);
    EXPECT_STREQ(options_.title, "Pro.*:b");
    EXPECT_TRUE(options_.titleIsPattern);
    EXPECT_EQ(options_.idKind, ProgramIdKind::None);
}

struct NumberCase {
    std::string arg;
    LONG pid;
    ULONG hwnd;
};

class Numbers : public Parser, public testing::WithParamInterface<NumberCase> {};

// The same text goes through both options, since pid is signed and hwnd unsigned and each has its
// own limits.
TEST_P(Numbers, BaseComesFromTheText) {
    const NumberCase& c = GetParam();
    ASSERT_EQ(parse({"/P:" + c.arg, "/HW:" + c.arg}), 0u);
    EXPECT_EQ(options_.pid, c.pid);
    EXPECT_EQ(options_.hwnd, c.hwnd);
}

// A leading 0x means hexadecimal and a leading 0 octal, so 010 is 8. The value 0x80000010 fits
// hwnd but is limited to INT32_MAX as a pid. For hwnd, -1 wraps to 0xFFFFFFFF, and a number too
// large or too far below zero ends at the same value.
INSTANTIATE_TEST_SUITE_P(Values, Numbers,
                         testing::Values(NumberCase{"0x1F", 31, 31}, NumberCase{"010", 8, 8},
                                         NumberCase{"  42", 42, 42}, NumberCase{"", 0, 0},
                                         NumberCase{"-1", -1, 0xFFFFFFFFu}, NumberCase{"+7", 7, 7},
                                         NumberCase{"0x80000010", INT32_MAX, 0x80000010u},
                                         NumberCase{"0x100000000", INT32_MAX, 0xFFFFFFFFu},
                                         NumberCase{"-99999999999", INT32_MIN, 0xFFFFFFFFu}));

struct PosCase {
    std::string value;
    LONG x, y;
    // A size of 0 means that the piece was not given or was empty; it is not replaced by the
    // screen's size.
    ULONG cx, cy;
};

class Positions : public Parser, public testing::WithParamInterface<PosCase> {};

TEST_P(Positions, PiecesAreLimitedToTheScreen) {
    const PosCase& c = GetParam();
    ASSERT_EQ(parse({"/POs:" + c.value}), 0u);
    EXPECT_EQ(options_.x, c.x);
    EXPECT_EQ(options_.y, c.y);
    EXPECT_EQ(options_.cx, c.cx);
    EXPECT_EQ(options_.cy, c.cy);
}

// Only the size is limited to the screen; x and y may be negative or lie beyond it and stop at the
// 32-bit limits. A width of -3 is huge when taken as unsigned, so it becomes 1024. Letters after a
// number are ignored, as is a fifth piece, and an empty piece keeps its place: "10,,30" gives y 0
// and width 30.
INSTANTIATE_TEST_SUITE_P(
    Values, Positions,
    testing::Values(PosCase{"-5,10", -5, 10, 0, 0}, PosCase{"100,50,300", 100, 50, 300, 0},
                    PosCase{"0,0,99999,99999", 0, 0, 1024, 768},
                    PosCase{"1,2,-3,767", 1, 2, 1024, 767},
                    PosCase{"1,2,1024,768", 1, 2, 1024, 768}, PosCase{"10,,30", 10, 0, 30, 0},
                    PosCase{",", 0, 0, 0, 0}, PosCase{" 7x,8y,9z,10,11", 7, 8, 9, 10},
                    PosCase{"99999999999,-99999999999", INT32_MAX, INT32_MIN, 0, 0}));

struct WaitCase {
    std::vector<std::string> args;
    ULONG waitMs;
};

class Waits : public Parser, public testing::WithParamInterface<WaitCase> {};

TEST_P(Waits, SecondsBecomeMilliseconds) {
    const WaitCase& c = GetParam();
    ASSERT_EQ(parse(c.args), 0u);
    EXPECT_TRUE(options_.wait);
    EXPECT_EQ(options_.waitMs, c.waitMs);
}

// A later /W without a value keeps the time already set, so /W:2 /W stays at 2000. Negative times
// become 0. 99999999 seconds would be 99999999000 ms, more than 32 bits hold, so the result is the
// largest ULONG and not a wrapped, shorter wait.
INSTANTIATE_TEST_SUITE_P(Values, Waits,
                         testing::Values(WaitCase{{"/WAIT:10"}, 10000}, WaitCase{{"/W"}, 5000},
                                         WaitCase{{"/W:2", "/W"}, 2000}, WaitCase{{"/W:-3"}, 0},
                                         WaitCase{{"/W:99999999"}, 0xFFFFFFFFu},
                                         WaitCase{{"/W:3s"}, 3000}));

TEST_F(Parser, TasklistModes) {
    ASSERT_EQ(parse({"/Tasklist:on"}), 0u);
    EXPECT_EQ(options_.taskListMode, 1u);
    ASSERT_EQ(parse({"/T:Off"}), 0u);
    EXPECT_EQ(options_.taskListMode, 2u);
    ASSERT_EQ(parse({"/T"}), 0u);
    EXPECT_EQ(options_.taskListMode, 0u);
    // Values must be written in full: "o" could begin either word and is refused.
    EXPECT_EQ(parse({"/T:o"}), 87u);
}

// Arguments are handled from left to right, and what was stored before the error stays in the
// options. The second plain word does not replace the first as the title.
TEST_F(Parser, ErrorsStopAtTheFirstBadArgument) {
    EXPECT_EQ(parse({"/?", "/bogus"}), 87u);
    EXPECT_TRUE(options_.helpActions);
    EXPECT_EQ(parse({"one", "two", "/bogus"}), 87u);
    EXPECT_STREQ(options_.title, "one");
}

TEST_F(Parser, LinuxHelpAndVersionTakeNoOtherPlace) {
    ASSERT_EQ(parse({"--help"}), 0u);
    EXPECT_TRUE(options_.helpAll);
    EXPECT_FALSE(options_.helpActions);
    EXPECT_FALSE(options_.version);
    EXPECT_EQ(options_.title, nullptr);
    EXPECT_FALSE(options_.actionGiven);
    // Parsing goes on after --version, so the title before it and the action after it are both
    // still read.
    ASSERT_EQ(parse({"Editor", "--version", "/K"}), 0u);
    EXPECT_TRUE(options_.version);
    EXPECT_FALSE(options_.helpActions);
    EXPECT_STREQ(options_.title, "Editor");
    EXPECT_EQ(options_.action, Kill);
}

// An empty argument counts as given, and a null title means that there was none. The two must stay
// distinct for code that acts on the title.
TEST_F(Parser, EmptyArgumentIsTheTitle) {
    ASSERT_EQ(parse({"/Q", ""}), 0u);
    ASSERT_NE(options_.title, nullptr);
    EXPECT_STREQ(options_.title, "");
}

// The text is cut in place, so it has to be a writable array, and a null first argument goes on in
// the text given last. Unlike strtok, two separators in a row yield an empty piece; the position
// tests need this to keep later pieces in their places.
TEST(NextToken, KeepsEmptyPiecesAndItsPosition) {
    char text[] = "10,,30";
    EXPECT_STREQ(next_token(text, ","), "10");
    EXPECT_STREQ(next_token(nullptr, ","), "");
    EXPECT_STREQ(next_token(nullptr, ","), "30");
    EXPECT_EQ(next_token(nullptr, ","), nullptr);
    char other[] = "a;b,c";
    // Only the comma, the first character of the second argument, separates. If the argument were
    // a set of separators as in strtok, the first piece would be "a".
    EXPECT_STREQ(next_token(other, ",;"), "a;b");
    EXPECT_STREQ(next_token(nullptr, ",;"), "c");
    char none[] = "abc";
    EXPECT_EQ(next_token(none, ""), nullptr);
}

}  // namespace
