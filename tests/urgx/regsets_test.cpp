// Set table tests: long sets, tested through their tables, answer as the
// plain scan of their members does.
#include "match_spans.h"
#include "plain_walk.h"
#include "random_patterns.h"
#include "urgx/regexp.h"
#include "urgx/regrun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Patterns with long sets are searched by regexec_run and by PlainWalk, and the two must agree on
// the result and, after a match, on each span. Repeating a piece lengthens a set without adding
// distinct members: ten copies of "abc" give 30 member bytes but three characters. A last test
// checks that short sets get no table at all.
std::string repeated(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; i++) {
        text += piece;
    }
    return text;
}

// Each holds more than 16 member bytes, duplicates and high bytes among them.
const std::string longSets[] = {
    "[" + repeated("abc", 10) + "]+",
    "[^" + repeated("abc", 10) + "]+",
    "x[a-z0-9]*y",
    "[\x80-\xFF]",
    "[^\x01-\xFF]",
    "^[^\x80-\xFF]*$",
    ".*.*.*[" + repeated("\x80-\xFF", 255) + "]",
    "[" + repeated("\x80-\xFF", 40) + "]x|y",
    "([a-c-z]|[" + repeated("b", 20) + "])+d",
    "[]" + repeated("^\\", 10) + "-]+",
};

const char* subjects[] = {
    "",
    "abc",
    "xabcy",
    "Mozilla Firefox",
    "caf\xC3\xA9",
    "\xFF\xFE",
    "x\xE9y",
    "a-b]c",
    "bbbbd",
    "zyx0y",
    "y",
    "\x80x",
    "--^-]]\\",
    "plain ASCII title of some length, 63 bytes in all, not more.",
};

TEST(RegexecSets, LongSetsAnswerAsTheirMembersDo)
{
    for (const std::string& pattern : longSets) {
        RegexpPtr prog(regcomp(pattern.c_str()));
        ASSERT_NE(prog, nullptr) << printable(pattern);
        // Without a table the comparison below would still pass but would no longer test table
        // lookups.
        EXPECT_NE(prog->settab, nullptr) << printable(pattern);
        for (const char* subject : subjects) {
            PlainWalk plain;
            int expected = plain.search(prog.get(), subject, 1000000);
            // A negative result means the plain walk ran out of its step limit and gives no answer
            // to compare with.
            ASSERT_GE(expected, 0);
            // The memo starts at once in both runs; 0 also starts the succeeds rows at once, while
            // -1 leaves them off.
            for (long start : {0L, -1L}) {
                EXPECT_EQ(regexec_run(prog.get(), subject, 0, start, nullptr), expected)
                    << printable(pattern) << " on " << printable(subject);
                if (expected == 1) {
                    EXPECT_EQ(regspans(prog.get(), subject), plain.spans())
                        << printable(pattern) << " on " << printable(subject);
                }
            }
        }
    }
}

// The sets here have 2 and 10 members, below the size that earns a table, so neither table pointer
// may be set.
TEST(RegexecSets, ShortSetsNeedNoTable)
{
    RegexpPtr prog(regcomp("[Ff]irefox|[0-9]+ unread"));
    ASSERT_NE(prog, nullptr);
    EXPECT_EQ(prog->settab, nullptr);
    EXPECT_EQ(prog->setslot, nullptr);
}

}  // namespace
