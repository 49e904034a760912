// Memo tests: searches that backtrack for ages or nest deep answer exactly,
// and agree with a plain walk wherever that one finishes.
#include "match_spans.h"
#include "plain_walk.h"
#include "random_patterns.h"
#include "urgx/regexp.h"
#include "urgx/regrun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr Span none{-1, -1};

std::string repeated(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; i++) {
        text += piece;
    }
    return text;
}

// "[" and 255 ranges 0x80-0xFF: a set of 32,640 member bytes.
std::string highRanges()
{
    return "[" + repeated("\x80-\xFF", 255) + "]";
}

struct ExactCase {
    std::string pattern;
    std::string subject;
    std::vector<Span> spans;  // entry 0 and the groups; empty for no match
};

// Titles of at most 63 bytes; a plain backtracker needs from 10^6 to 10^13
// steps for each, and nests thousands of levels deep for some.
const std::vector<ExactCase> exactCases = {
    {"(.+)+:|Firefox", "Program 7 - Mozilla Firefox - PMMail/2 - Inbox (3 unread) - EPM", {{20, 27}, none}},
    {"(a|aa)*c|a", std::string(21, 'a'), {{0, 1}, none}},
    {"(a|aa)*c|a", std::string(63, 'a'), {{0, 1}, none}},
    {"(a+)+b|a", std::string(16, 'a'), {{0, 1}, none}},
    {"(a+)+b|a", std::string(63, 'a'), {{0, 1}, none}},
    {"(ab*" + repeated("b*", 92) + ")+", std::string(63, 'a'), {{0, 63}, {62, 63}}},
    {".*.*.*" + highRanges(), std::string(63, 'x'), {}},
    {".*.*.*" + highRanges(), std::string(62, 'x') + "\xE9", {{0, 63}}},
    {repeated(".*", 5457) + "b", "ab", {{0, 2}}},
    {"(a|aa)*(b|c)", std::string(63, 'a'), {}},
    {"(a|aa)*(b|c)", std::string(62, 'a') + "b", {{0, 63}, {61, 62}, {62, 63}}},
    {"(a|a)*[bc]", std::string(63, 'a'), {}},
    {"(a+)+[bc]", std::string(63, 'a'), {}},
    {"(((((((((a+)+)+)+)+)+)+)+)+)+[bc]", std::string(63, 'a'), {}},
    {"(.*a)+x", "x" + std::string(62, 'a'), {}},
    {"(a|b|ab)*c", repeated("ab", 30) + "xc", {{61, 62}, none}},
    {"(a|b|ab)*d", repeated("ab", 31) + "c", {}},
    {repeated(".*", 12) + "[xy]", std::string(63, 'a'), {}},
    {repeated("[ab]*", 7) + "c", std::string(60, 'a') + "xc", {{61, 62}}},
    {"(x+x+)+y", std::string(61, 'x') + "zy", {}},
    {"(x+x+)+y", std::string(62, 'x') + "y", {{0, 63}, {0, 62}}},
    // A group inside a repetition still reports its last iteration.
    {"((a|aa)(b?))*c", std::string(60, 'a') + "bac", {{0, 63}, {61, 62}, {61, 62}, {62, 62}}},
    {"(a+)*b|(a)", std::string(40, 'a'), {{0, 1}, none, {0, 1}}},
};

TEST(RegexecMemo, AnswersExactlyWhereBacktrackingExplodes)
{
    for (const ExactCase& c : exactCases) {
        RegexpPtr prog(regcomp(c.pattern.c_str()));
        ASSERT_NE(prog, nullptr) << printable(c.pattern.substr(0, 40));
        const char* error = "unset";
        int matched = regexec_report(prog.get(), c.subject.c_str(), &error);
        EXPECT_EQ(error, nullptr) << printable(c.pattern.substr(0, 40));
        ASSERT_EQ(matched, c.spans.empty() ? 0 : 1) << printable(c.pattern.substr(0, 40));
        if (matched == 1) {
            Spans expected;
            expected.fill(none);
            for (std::size_t i = 0; i < c.spans.size(); i++) {
                expected[i] = c.spans[i];
            }
            EXPECT_EQ(regspans(prog.get(), c.subject.c_str()), expected) << printable(c.pattern.substr(0, 40));
        }
    }
}

// Programs near the size limit on full-length titles: none gives up.
TEST(RegexecMemo, LargestProgramsAnswerOnFullLengthTitles)
{
    std::string alternatives = "(a";
    for (int i = 0; i < 3900; i++) {
        alternatives += "|a";
    }
    const ExactCase cases[] = {
        {alternatives + ")*[bc]", std::string(63, 'a'), {}},
        {repeated(".*", 5400) + "[bc]", std::string(63, 'a'), {}},
        {repeated("a*", 3999) + "[bc]", std::string(63, 'a'), {}},
        {repeated("a?", 2300) + "a*[bc]", std::string(63, 'a'), {}},
        {repeated("a?", 2339) + "b", std::string(2339, 'a') + "b", {{0, 2340}}},
        {repeated(".*", 5459), std::string(63, 'a'), {{0, 63}}},
        {repeated("a*", 4000) + "b", "aab", {{0, 3}}},
        {"(" + repeated("a?", 2000) + ".)*[bc]", std::string(63, 'a'), {}},
        {repeated("(a|b)", 9) + repeated("[ab]*", 3500) + "c", std::string(63, 'a'), {}},
    };
    for (const ExactCase& c : cases) {
        const char* error = nullptr;
        RegexpPtr prog(regcomp_report(c.pattern.c_str(), &error));
        ASSERT_NE(prog, nullptr) << error << " " << c.pattern.substr(0, 12);
        EXPECT_EQ(regexec_report(prog.get(), c.subject.c_str(), &error), c.spans.empty() ? 0 : 1)
            << c.pattern.substr(0, 12);
        EXPECT_EQ(error, nullptr) << c.pattern.substr(0, 12);
        if (!c.spans.empty()) {
            EXPECT_EQ(regspans(prog.get(), c.subject.c_str())[0], c.spans[0]) << c.pattern.substr(0, 12);
        }
    }
}

// Far longer subjects than titles may still reach the stack's safety net:
// the search then ends as no match, quickly and within the machine's stack.
TEST(RegexecMemo, LongSubjectsStopAtTheFrameBound)
{
    const char* patterns[] = {"(a|b)*c", "(a)+c", "(ab|a)*$"};
    std::string subject(1000000, 'a');
    subject += "c";
    for (const char* pattern : patterns) {
        RegexpPtr prog(regcomp(pattern));
        ASSERT_NE(prog, nullptr) << pattern;
        const char* error = nullptr;
        EXPECT_EQ(regexec_report(prog.get(), subject.c_str(), &error), 0) << pattern;
        EXPECT_STREQ(error, "match too complex") << pattern;
    }
}

// The memo belongs to one search: what failed on one subject says nothing
// about the next one on the same record.
TEST(RegexecMemo, MemoIsPerSearch)
{
    RegexpPtr prog(regcomp("(a|aa)*(b|c)"));
    ASSERT_NE(prog, nullptr);
    std::string hopeless(63, 'a');
    std::string easy = std::string(10, 'a') + "c";
    EXPECT_EQ(regexec(prog.get(), hopeless.c_str()), 0);
    EXPECT_EQ(regexec(prog.get(), easy.c_str()), 1);
    EXPECT_EQ(regspans(prog.get(), easy.c_str())[0], (Span{0, 11}));
}

// When the memo and a title's succeeds rows start: at once, the memo
// alone, and as a search starts them.
struct MemoStart {
    long memoafter;
    long succafter;
};
const MemoStart memoStarts[] = {{0, 0}, {0, -1}, {REGMEMOAFTER, REGSUCCAFTER}};

struct Differences {
    int compared = 0;
    int matched = 0;
    int failures = 0;
};

void compareWithPlainWalk(const std::string& pattern, const std::string& subject, Differences* tally)
{
    RegexpPtr prog(regcomp(pattern.c_str()));
    if (prog == nullptr) {
        return;
    }
    PlainWalk plain;
    int expected = plain.search(prog.get(), subject.c_str(), 200000);
    if (expected < 0) {
        return;
    }
    tally->compared++;
    tally->matched += expected;
    for (const MemoStart& start : memoStarts) {
        const char* error = "unset";
        int matched = regexec_run(prog.get(), subject.c_str(), start.memoafter, start.succafter, &error);
        bool same = matched == expected && error == nullptr &&
                    (matched == 0 || regspans(prog.get(), subject.c_str()) == plain.spans());
        if (!same && ++tally->failures <= 20) {
            ADD_FAILURE() << "pattern " << printable(pattern) << " on \"" << printable(subject) << "\", memo after "
                          << start.memoafter << ", succeeds after " << start.succafter << ": ours " << matched << " "
                          << testing::PrintToString(regspans(prog.get(), subject.c_str())) << ", plain " << expected
                          << " " << testing::PrintToString(plain.spans());
        }
    }
}

// Random patterns on subjects from a small alphabet, short ones, ones up to
// title length and longer ones whose memo rows take several words.
TEST(RegexecMemo, AgreesWithAPlainWalkOnRandomPatterns)
{
    Dice dice{std::mt19937{20261224}};
    Differences tally;
    for (int round = 0; round < 4000; round++) {
        PatternGen gen{dice};
        std::string pattern = round % 5 == 4 ? tokenSoup(dice) : gen.alternatives(0);
        for (int s = 0; s < 12; s++) {
            compareWithPlainWalk(pattern, randomSubject(dice, s < 4 ? 10 : s < 10 ? 63 : 150), &tally);
        }
    }
    EXPECT_EQ(tally.failures, 0);
    std::printf("compared %d searches, %d matched\n", tally.compared, tally.matched);
}

}  // namespace
