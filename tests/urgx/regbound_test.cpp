// Bound tests: searches that would backtrack for ages or recurse too deep give up as no match.
#include "match_spans.h"
#include "urgx/regexp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* tooComplex = "match too complex";

std::string repeated(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; i++) {
        text += piece;
    }
    return text;
}

struct BoundCase {
    std::string pattern;
    std::string subject;
};

// Titles are at most 63 bytes; each of these would take from 2^30 to
// 10^13 steps to fail without the bound.
const BoundCase explosiveCases[] = {
    {"(a|aa)*(b|c)", std::string(63, 'a')},
    {"(a|a)*[bc]", std::string(63, 'a')},
    {"(a+)+[bc]", std::string(63, 'a')},
    {"(((((((((a+)+)+)+)+)+)+)+)+)+[bc]", std::string(63, 'a')},
    {"(.*a)+x", "x" + std::string(62, 'a')},
    {"(a|b|ab)*c", repeated("ab", 30) + "xc"},
    {".*.*.*.*.*.*.*.*.*.*.*.*[xy]", std::string(63, 'a')},
    {"[ab]*[ab]*[ab]*[ab]*[ab]*[ab]*[ab]*c", std::string(60, 'a') + "xc"},
    {"(x+x+)+y", std::string(61, 'x') + "zy"},
};

TEST(RegexecBound, ExplosiveSearchesGiveUpAsNoMatch)
{
    for (const BoundCase& c : explosiveCases) {
        RegexpPtr prog(regcomp(c.pattern.c_str()));
        ASSERT_NE(prog, nullptr) << c.pattern;
        const char* error = nullptr;
        EXPECT_EQ(regexec_report(prog.get(), c.subject.c_str(), &error), 0) << c.pattern;
        EXPECT_STREQ(error, tooComplex) << c.pattern;
        EXPECT_EQ(prog->subbeg[0], nullptr) << c.pattern;
    }
}

// The same patterns still find the matches that greedy backtracking
// reaches directly, at full title length.
TEST(RegexecBound, MatchesOnFullLengthTitlesStillSucceed)
{
    const BoundCase found[] = {
        {"(a|aa)*(b|c)", std::string(62, 'a') + "b"},
        {"(a+)+[bc]", std::string(62, 'a') + "c"},
        {"(a|b|ab)*c", repeated("ab", 31) + "c"},
        {".*.*.*.*.*.*.*.*.*.*.*.*[xy]", std::string(62, 'a') + "y"},
    };
    for (const BoundCase& c : found) {
        RegexpPtr prog(regcomp(c.pattern.c_str()));
        ASSERT_NE(prog, nullptr) << c.pattern;
        EXPECT_EQ(regexec(prog.get(), c.subject.c_str()), 1) << c.pattern;
        EXPECT_EQ(regspans(prog.get(), c.subject.c_str())[0], (Span{0, 63})) << c.pattern;
    }
}

// Group repetitions recurse several levels per character; a long subject
// reaches the depth bound instead of the end of the stack.
TEST(RegexecBound, LongSubjectsStopAtTheDepthBound)
{
    const char* patterns[] = {"(a|b)*c", "(a)+c", "(ab|a)*$"};
    std::string subject(1000000, 'a');
    subject += "c";
    for (const char* pattern : patterns) {
        RegexpPtr prog(regcomp(pattern));
        ASSERT_NE(prog, nullptr) << pattern;
        const char* error = nullptr;
        EXPECT_EQ(regexec_report(prog.get(), subject.c_str(), &error), 0) << pattern;
        EXPECT_STREQ(error, tooComplex) << pattern;
    }
}

// Programs near the size limit, one recursion level per piece.
TEST(RegexecBound, LargestProgramsEndWithinTheStack)
{
    struct {
        std::string pattern;
        std::string subject;
        int matched;
    } cases[] = {
        // 2339 optional pieces, then a literal: 32757 bytes, matched on the way down.
        {repeated("a?", 2339) + "b", std::string(2339, 'a') + "b", 1},
        // As many stars as a program holds: the depth bound admits them all.
        {repeated(".*", 5459), "", 1},
        // Sharing "ab" out among 5457 stars before the b takes more steps than the budget.
        {repeated(".*", 5457) + "b", "ab", 0},
        // Every star takes nothing but one; the one is tried at each place.
        {repeated("a*", 4000) + "b", "aab", 1},
    };
    for (const auto& c : cases) {
        const char* error = nullptr;
        RegexpPtr prog(regcomp_report(c.pattern.c_str(), &error));
        ASSERT_NE(prog, nullptr) << error;
        EXPECT_EQ(regexec_report(prog.get(), c.subject.c_str(), &error), c.matched) << c.pattern.substr(0, 8);
        if (c.matched == 0) {
            EXPECT_STREQ(error, tooComplex);
        }
    }
}

// Each search has a budget of its own: a search that gave up leaves the
// next one on the same record unaffected.
TEST(RegexecBound, BudgetIsPerSearch)
{
    RegexpPtr prog(regcomp("(a|aa)*(b|c)"));
    ASSERT_NE(prog, nullptr);
    std::string hopeless(63, 'a');
    std::string easy = std::string(10, 'a') + "c";
    EXPECT_EQ(regexec(prog.get(), hopeless.c_str()), 0);
    EXPECT_EQ(regexec(prog.get(), easy.c_str()), 1);
}

} // namespace
