// Matcher tests: the whole match and every group, refusals and corrupted programs.
#include "match_spans.h"
#include "urgx/regexp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Patterns are compiled with regcomp, run through regexec or regexec_report, and judged by return
// value, group positions and error text. The match table turns the pointers in the record into
// offsets with regspans, while the tests of failed searches look at subbeg and subend directly.
// Those tests first plant a sentinel or run a successful match, so that entries left alone,
// cleared or stale can be told apart. The corruption tests compile a good pattern and then
// overwrite one byte of its program.
constexpr Span none{-1, -1};

// Groups beyond the listed spans are checked too: they must be unset, so a row may stop at its
// last interesting entry.
struct MatchCase {
    const char* pattern;
    const char* subject;
    std::vector<Span> spans;  // entry 0 and the groups; empty for no match
};

// Spans are byte offsets with the end excluded. The leftmost start wins, then the earliest
// alternative that lets the rest match, not the longest: "a|ab" on "ab" gives {0, 1}. In
// "(a|ab)(c|bcd)(d*)" on "abcd", the first group takes "a", "c" fails at 1, "bcd" takes 1 to 4,
// and "d*" is left empty at {4, 4}.
const MatchCase matchCases[] = {
    {"pro.* [Tt]itle", "my program Title here", {{3, 16}}},
    {"pro.* [Tt]itle", "my program title", {{3, 16}}},
    {"pro.* [Tt]itle", "PRO title", {}},
    {"^abc", "abcdef", {{0, 3}}},
    {"^abc", "xabc", {}},
    {"abc$", "xxabc", {{2, 5}}},
    {"abc$", "abcx", {}},
    {"^$", "", {{0, 0}}},
    {"^$", "a", {}},
    {"a*", "abc", {{0, 1}}},
    {"x*", "abc", {{0, 0}}},
    {"a*", "", {{0, 0}}},
    {"x", "", {}},
    {".", "", {}},
    {".*", "", {{0, 0}}},
    {"$", "abc", {{3, 3}}},
    {"", "abc", {{0, 0}}},
    {"a|ab", "ab", {{0, 1}}},
    {"ab|a", "ab", {{0, 2}}},
    {"(a)*", "aaa", {{0, 3}, {2, 3}}},
    {"(b)+", "abbbc", {{1, 4}, {3, 4}}},
    {"(a|ab)(c|bcd)(d*)", "abcd", {{0, 4}, {0, 1}, {1, 4}, {4, 4}}},
    {"(a*)(a)", "aaa", {{0, 3}, {0, 2}, {2, 3}}},
    {"x*y", "xxxz xy", {{5, 7}}},
    {"[^a-z]+", "abc123def", {{3, 6}}},
    {"[0-9]+$", "build 2.07", {{8, 10}}},
    {"a^b", "a^b", {}},
    {"a\\^b", "a^b", {{0, 3}}},
    {"a$b", "a$b", {}},
    {"a\\$b", "a$b", {{0, 3}}},
    {"()", "x", {{0, 0}, {0, 0}}},
    {"(a)|(b)", "b", {{0, 1}, none, {0, 1}}},
    {"(x)?y", "y", {{0, 1}, none}},
    {"(x?)y", "y", {{0, 1}, {0, 0}}},
    // A group keeps its last iteration; an inner group that sat out the
    // last iteration keeps the earlier one.
    {"(a(b)?)+", "aba", {{0, 3}, {2, 3}, {1, 2}}},
    {"((a)|b)*", "ab", {{0, 2}, {1, 2}, {0, 1}}},
    {"(.*)-(.*)", "a-b-c", {{0, 5}, {0, 3}, {4, 5}}},
    {"(a|b)*c", "ababx abc", {{6, 9}, {7, 8}}},
    {"(ab|a)(bc|c)", "abc", {{0, 3}, {0, 2}, {2, 3}}},
    {"(((((((((a)))))))))", "xa", {{1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}}},
    {"(a)(b)(c)(d)(e)(f)(g)(h)(i)",
     "abcdefghi",
     {{0, 9}, {0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}}},
    {"a|^b", "cb", {}},
    {"a|^b", "bc", {{0, 1}}},
    {"(^a)", "ba", {}},
    {"a?b", "b", {{0, 1}}},
    {"ab*c", "ac", {{0, 2}}},
    {"a+", "baaa", {{1, 4}}},
    {"a+ab", "aaab", {{0, 4}}},
    {"x*xy", "xxxy", {{0, 4}}},
    {"[-a]+", "b-a-ab", {{1, 5}}},
    {"[]]", "x]", {{1, 2}}},
    {"\\(x\\)", "(x)", {{0, 3}}},
    {"[^a]", "a", {}},
    {"[^a]*", "bb", {{0, 2}}},
    {"\\.", "a.b", {{1, 2}}},
    {"a.c", "abc", {{0, 3}}},
    {"ab(c|d)?e", "abe abde", {{0, 3}, none}},
    {".*abc.*def", "xxabcyydefz", {{0, 10}}},
    {"bc", "abcbc", {{1, 3}}},
    // Choices whose alternatives all begin with a literal or a set.
    {"Command|DOS", "MS DOS Window", {{3, 6}}},
    {"xy|[ab]c", "zzbc", {{2, 4}}},
    {"[Ff]irefox", "Mozilla Firefox", {{8, 15}}},
    {"[ab]|c", "", {}},
    {"a|b|", "xyz", {{0, 0}}},
    {"q|(b)", "ab", {{1, 2}, {1, 2}}},
    // Bytes above 0x7F are ordinary characters and compare unsigned.
    {"[\xE0-\xEF]+",
     "ab\xE9\xE8"
     "c",
     {{2, 4}}},
    {"\xC3\xA9t\xC3\xA9", "l'\xC3\xA9t\xC3\xA9", {{2, 7}}},
    {"[^\x01-\x7F]", "abc\xFF", {{3, 4}}},
    {".", "\xFF", {{0, 1}}},
    {"\xFF*x", "\xFF\xFFx", {{0, 3}}},
    {"\xE9t\xE9|[\xF0-\xFF]", "x\xFF", {{1, 2}}},
};

TEST(Regexec, ReportsTheMatchAndEveryGroup)
{
    for (const MatchCase& c : matchCases) {
        // A pattern that does not compile ends the whole test, since ASSERT returns from the
        // function and later rows are not run.
        RegexpPtr prog(regcomp(c.pattern));
        ASSERT_NE(prog, nullptr) << c.pattern;
        int matched = regexec(prog.get(), c.subject);
        // An unexpected match is reported here and again below, where the expected spans are then
        // all unset.
        EXPECT_EQ(matched, c.spans.empty() ? 0 : 1) << c.pattern << " on " << c.subject;
        if (matched == 0) {
            continue;
        }
        Spans expected;
        // An unset group is {-1, -1}, which differs from a group that matched nothing: on "y",
        // "(x)?y" leaves group 1 unset, but "(x?)y" sets it to {0, 0}.
        expected.fill(none);
        for (std::size_t i = 0; i < c.spans.size(); i++) {
            expected[i] = c.spans[i];
        }
        EXPECT_EQ(regspans(prog.get(), c.subject), expected) << c.pattern << " on " << c.subject;
    }
}

// This pointer is neither null nor inside a subject, so an entry still holding it was not written
// by the search. Only the address is compared, never the text.
const char* sentinel = "sentinel";

void fillSentinel(regexp* prog)
{
    for (int i = 0; i < REGNSUB; i++) {
        prog->subbeg[i] = sentinel;
        prog->subend[i] = sentinel;
    }
}

// Both ends of all REGNSUB entries must hold the same pointer; one differing end is enough to
// fail.
bool allAre(const regexp* prog, const char* value)
{
    for (int i = 0; i < REGNSUB; i++) {
        if (prog->subbeg[i] != value || prog->subend[i] != value) {
            return false;
        }
    }
    return true;
}

// Group entries stay untouched when a literal the pattern requires is absent from the subject. The
// first search shows that the pattern can match; the second subject lacks the final "f", so "def"
// is nowhere in it.
TEST(Regexec, MissingLiteralEndsBeforeAnyAttempt)
{
    RegexpPtr prog(regcomp(".*abc.*def"));
    ASSERT_NE(prog, nullptr);
    fillSentinel(prog.get());
    EXPECT_EQ(regexec(prog.get(), "xxabcyydef"), 1);
    // The successful search has overwritten entries, so the sentinel must be planted again before
    // the failing one.
    fillSentinel(prog.get());
    EXPECT_EQ(regexec(prog.get(), "xxabcyyde"), 0);
    EXPECT_TRUE(allAre(prog.get(), sentinel));
}

TEST(Regexec, FailedAttemptsLeaveNulls)
{
    RegexpPtr prog(regcomp("(a)b"));
    ASSERT_NE(prog, nullptr);
    fillSentinel(prog.get());
    // Group 1 can match "a" at 0 and at 1, but no "b" follows either time. What those attempts
    // recorded must not survive the failure.
    EXPECT_EQ(regexec(prog.get(), "aac"), 0);
    EXPECT_TRUE(allAre(prog.get(), nullptr));
}

// A start filter that skips every start still ends a failed search: no
// entry may keep pointing into the previous subject.
TEST(Regexec, SkippedStartsLeaveNulls)
{
    // The match on "xyz" leaves real pointers in the record, {0, 2} and group 1 at {1, 2}. "abc"
    // has no x, y or z, so neither pattern can begin anywhere in it, and the old pointers must
    // still be cleared.
    for (const char* pattern : {"x(y)", "x(y)|[yz]"}) {
        RegexpPtr prog(regcomp(pattern));
        ASSERT_NE(prog, nullptr);
        EXPECT_EQ(regexec(prog.get(), "xyz"), 1) << pattern;
        EXPECT_EQ(regexec(prog.get(), "abc"), 0) << pattern;
        EXPECT_TRUE(allAre(prog.get(), nullptr)) << pattern;
    }
}

TEST(Regexec, RefusesBadArguments)
{
    RegexpPtr prog(regcomp("x"));
    ASSERT_NE(prog, nullptr);
    const char* error = nullptr;
    EXPECT_EQ(regexec_report(nullptr, "x", &error), 0);
    EXPECT_STREQ(error, "NULL argument to regexec");
    EXPECT_EQ(regexec_report(prog.get(), nullptr, &error), 0);
    EXPECT_STREQ(error, "NULL argument to regexec");
    // Damaging the first program byte comes last because the record cannot be searched afterwards.
    // The refusal has its own text, distinct from the one for null arguments.
    regprogbytes(prog.get())[0] = 0x9D;
    EXPECT_EQ(regexec_report(prog.get(), "x", &error), 0);
    EXPECT_STREQ(error, "corrupted regexp");
}

// The offset counts from the start of regprogbytes, the same base whose byte 0 is damaged in the
// test above.
struct CorruptCase {
    const char* pattern;
    int at;  // program byte to overwrite
    unsigned char value;
    const char* subject;
    const char* error;
};

// The offsets depend on the program layout regcomp emits for these patterns, so a change of layout
// means new offsets here. Byte 4 of "x" is tried with two bad opcodes, and byte 7 of "a+" is the
// node being repeated, where BOL is nothing that can be repeated.
const CorruptCase corruptCases[] = {
    {"x", 4, OPEN, "x", "regexp corruption"},  // OPEN+0 is never emitted
    {"x", 4, 99, "x", "regexp corruption"},
    {"x", 6, 0, "x", "corrupted pointers"},  // EXACTLY loses its next node
    {"a+", 7, BOL, "aa", "internal error: bad call of regrepeat"},
};

TEST(Regexec, FailsSafelyOnCorruptedPrograms)
{
    for (const CorruptCase& c : corruptCases) {
        // Compiling anew for each row keeps the damage of one row out of the next.
        RegexpPtr prog(regcomp(c.pattern));
        ASSERT_NE(prog, nullptr);
        regprogbytes(prog.get())[c.at] = c.value;
        const char* error = nullptr;
        // The return value is 0 just as for a plain mismatch; only the error text tells a broken
        // program from a subject that does not match.
        EXPECT_EQ(regexec_report(prog.get(), c.subject, &error), 0) << c.error;
        EXPECT_STREQ(error, c.error);
    }
}

TEST(Regexec, PlainMismatchReportsNoError)
{
    RegexpPtr prog(regcomp("(a|b)*c"));
    ASSERT_NE(prog, nullptr);
    // Starting from a non-null value proves that regexec_report itself resets the error to null
    // when the search merely fails.
    const char* error = "unset";
    EXPECT_EQ(regexec_report(prog.get(), "ababab", &error), 0);
    EXPECT_EQ(error, nullptr);
}

TEST(Regexec, RecordServesOneMatchAfterAnother)
{
    RegexpPtr prog(regcomp("(o+)"));
    ASSERT_NE(prog, nullptr);
    // The record points into the subject, so both strings must outlive the checks on it. Group 1
    // is at {1, 3} in "foo" and must move to {1, 4} in "xoooy", with offsets taken from the second
    // string.
    std::string first = "foo";
    std::string second = "xoooy";
    ASSERT_EQ(regexec(prog.get(), first.c_str()), 1);
    ASSERT_EQ(regexec(prog.get(), second.c_str()), 1);
    EXPECT_EQ(regspans(prog.get(), second.c_str())[1], (Span{1, 4}));
}

}  // namespace
