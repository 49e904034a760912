// DosGetMessage: catalogue lookup, inserts, cutting and return codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_system.h"
#include "platform/os2.h"

namespace {

// Checks DosGetMessage through fetch(), which asks for one numbered message and hands back the
// return code with the reported bytes. Catalogues bound into the program answer by themselves,
// while other file names go to the fake system that a FakeSystemScope puts in place for the length
// of a case. The parameterised part plants its own stored text in that fake system and compares
// the text after inserts have been filled in.
struct Fetched {
    APIRET rc;
    std::string text;  // the reported length of the buffer
};

// The string is built from the reported length before rc is looked at, so DosGetMessage has to set
// the length on failures too. The '#' filling makes a byte that was counted but not written show
// up in the compared text.
Fetched fetch(const char* file, ULONG number, std::vector<const char*> inserts = {},
              ULONG size = 256) {
    std::vector<char> buffer(size, '#');
    ULONG length = 12345;
    // An empty insert list goes in as a null table with count 0. The cast is needed because the
    // parameter type has no const.
    APIRET rc = DosGetMessage(const_cast<PCHAR*>(inserts.empty() ? nullptr : inserts.data()),
                              static_cast<ULONG>(inserts.size()), buffer.data(), size, number, file,
                              &length);
    return {rc, std::string(buffer.data(), length)};
}

TEST(MessageFacility, FindsBoundCataloguesWithoutRegardToCase) {
    FakeSystemScope scope;
    for (const char* name : {"TASKHENG.MSG", "taskheng.msg", "TaskHEng.Msg"}) {
        EXPECT_EQ(fetch(name, 0).text, "Y N A R I\r\n") << name;
    }
    EXPECT_EQ(fetch("taskhDEU.msg", 0).text, "J N A W I\r\n");
}

TEST(MessageFacility, OtherFilesAreTheSystems) {
    FakeSystemScope scope;
    set_system_answers(scope.system(), "Y N A R I");
    Fetched answers = fetch("OSO001.MSG", 0);
    EXPECT_EQ(answers.rc, NO_ERROR);
    EXPECT_EQ(answers.text, "Y N A R I\r\n");
    scope.system().unreadableFiles.insert("OSO001.MSG");
    EXPECT_EQ(fetch("OSO001.MSG", 0).rc, ERROR_MR_UN_ACC_MSGF);
}

TEST(MessageFacility, FailuresLeaveNothing) {
    // A null file name is a parameter error, a name without its extension is not found, and a
    // failed call must report length 0, which makes the text empty.
    FakeSystemScope scope;
    struct Case {
        const char* file;
        ULONG number;
        APIRET rc;
    };
    for (const Case& c :
         {Case{"taskheng.msg", 99, ERROR_MR_MID_NOT_FOUND},
          Case{"taskhdeu.msg", 1000, ERROR_MR_MID_NOT_FOUND},
          Case{"taskhfra.msg", 0, ERROR_FILE_NOT_FOUND}, Case{"taskheng", 0, ERROR_FILE_NOT_FOUND},
          Case{nullptr, 0, ERROR_INVALID_PARAMETER}}) {
        Fetched f = fetch(c.file, c.number);
        EXPECT_EQ(f.rc, c.rc) << (c.file ? c.file : "null");
        EXPECT_EQ(f.text, "");
    }
}

TEST(MessageFacility, WithoutBackendAnUnboundFileIsNotFound) {
    // No FakeSystemScope here: an unbound name then has nowhere to go, yet bound messages still
    // answer.
    Fetched f = fetch("OSO001.MSG", 0);
    EXPECT_EQ(f.rc, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(fetch("taskheng.msg", 11).text, "ok\r\n");
}

TEST(MessageFacility, CutsALongTextToTheBuffer) {
    FakeSystemScope scope;
    Fetched cut = fetch("taskheng.msg", 10, {}, 5);
    EXPECT_EQ(cut.rc, ERROR_MR_MSG_TOO_LONG);
    EXPECT_EQ(cut.text, "force");
    // "force kill" and its CR LF are 10 + 2 = 12 characters, so a size of 12 fits exactly, with no
    // room needed for a terminating NUL.
    Fetched exact = fetch("taskheng.msg", 10, {}, 12);
    EXPECT_EQ(exact.rc, NO_ERROR);
    EXPECT_EQ(exact.text, "force kill\r\n");
    EXPECT_EQ(fetch("taskheng.msg", 10, {}, 0).rc, ERROR_MR_MSG_TOO_LONG);
}

struct InsertCase {
    const char* stored;
    std::vector<const char*> inserts;
    const char* expected;
};

void PrintTo(const InsertCase& c, std::ostream* os) {
    *os << testing::PrintToString(std::string(c.stored)) << " with " << c.inserts.size()
        << " inserts";
}

class MessageInserts : public testing::TestWithParam<InsertCase> {};

TEST_P(MessageInserts, ReplaceTheirPlaceholders) {
    const InsertCase& c = GetParam();
    FakeSystemScope scope;
    // A name that is not bound, so the stored text reaches DosGetMessage through the fake system.
    scope.system().messageFiles["TEST.MSG"][7] = c.stored;
    Fetched f = fetch("TEST.MSG", 7, c.inserts);
    EXPECT_EQ(f.rc, NO_ERROR);
    EXPECT_EQ(f.text, c.expected);
}

// A placeholder is a single digit: "%10" is %1 followed by a plain 0, which with "1" as first
// insert gives "10".
INSTANTIATE_TEST_SUITE_P(
    Table, MessageInserts,
    testing::Values(InsertCase{"Syntax: %2 [%1]\r\n", {"one", "two"}, "Syntax: two [one]\r\n"},
                    InsertCase{"%1%1 %1\r\n", {"ab"}, "abab ab\r\n"},
                    // An insert is never scanned for placeholders of its own.
                    InsertCase{"value %1 and %2\r\n", {"%2", "x"}, "value %2 and x\r\n"},
                    // Placeholders beyond the table, %0, %% and a final % stay as stored.
                    InsertCase{"%1 %2 %3\r\n", {"a"}, "a %2 %3\r\n"},
                    InsertCase{"%0 %% 100% %\r\n", {"a"}, "%0 %% 100% %\r\n"},
                    InsertCase{
                        "%9 %10\r\n", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, "9 10\r\n"},
                    InsertCase{"[%1]\r\n", {""}, "[]\r\n"},
                    InsertCase{"Waiting %1\r\n", {}, "Waiting %1\r\n"},
                    InsertCase{"end %", {"a"}, "end %"}));

TEST(MessageFacility, CutsTheTextWithItsInserts) {
    FakeSystemScope scope;
    // The fixed part up to the blank after "valid:" is 37 characters, leaving 40 - 37 = 3 for the
    // insert: "a v".
    Fetched f = fetch("taskheng.msg", 14, {"a very long pattern"}, 40);
    EXPECT_EQ(f.rc, ERROR_MR_MSG_TOO_LONG);
    EXPECT_EQ(f.text, "error: regular expression not valid: a v");
}

}  // namespace
