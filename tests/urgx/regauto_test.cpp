// The automaton against the backtracking walk: the same yes or no on every
// pattern and subject, on chosen corners and on random cases.
#include "urgx/regauto.h"
#include "match_spans.h"
#include "random_patterns.h"
#include "urgx/regexp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void compareOne(const std::string& pattern, const std::vector<std::string>& subjects, Tally* tally)
{
    RegexpPtr prog(regcomp(pattern.c_str()));
    RegautoPtr automaton(regautobuild(pattern.c_str()));
    ASSERT_EQ(prog == nullptr, automaton == nullptr) << printable(pattern);
    if (prog == nullptr) {
        return;
    }
    tally->compiled++;
    for (const std::string& subject : subjects) {
        const char* bound = nullptr;
        int walked = regexec_report(prog.get(), subject.c_str(), &bound);
        if (bound != nullptr) {
            continue;
        }
        int ran = regautomatch(automaton.get(), subject.c_str());
        tally->compared++;
        tally->matched += walked;
        if (walked != ran && ++tally->differences <= 20) {
            ADD_FAILURE() << "pattern " << printable(pattern) << " on \"" << printable(subject) << "\": walk " << walked
                          << ", automaton " << ran;
        }
    }
}

struct Corner {
    const char* pattern;
    std::vector<const char*> subjects;
};

// Anchors inside groups and loops, optional anchors, empty alternatives,
// loops of groups that end in optional pieces, and runs of optional
// positions that cross a 64-bit word.
const Corner corners[] = {
    {"^", {"", "a"}},
    {"$", {"", "a"}},
    {"^$", {"", "a"}},
    {"a^b|^c", {"a^b", "c", "ac"}},
    {"(^a|b)*c", {"c", "ac", "bac", "aac", "bbc", "x"}},
    {"(a|^)b", {"b", "ab", "cb", "xb"}},
    {"(a$|b)", {"a", "ab", "b"}},
    {"(a|$)$", {"", "a", "b"}},
    {"x(a|b$)?$", {"x", "xa", "xb", "xab", "xc"}},
    {"^?a$?", {"a", "ba", "ab"}},
    {"(a|b)*c|(a$?$?$?)*$", {"aaa", "aab", "abc", "b", ""}},
    {"(|a)(b|)c", {"c", "ac", "bc", "abc", "ab"}},
    {"((a)|b)+x", {"x", "ax", "bax", "abbx", "ab"}},
    {"(a?b?)?c", {"c", "ac", "abc", "bc", "ab"}},
    {"(a(b(c)?)?)+d", {"d", "ad", "abd", "abcd", "abcabd", "abca"}},
    {"[]a-c-e]x", {"]x", "dx", "-x", "fx"}},
    {"[^-a]", {"-", "a", "b", "-a"}},
    {"\\(\\)|\\\\", {"()", "\\", "("}},
    {"\xE9+\xFF", {"\xE9\xE9\xFF", "\xFF"}},
    // Loops behind loops on the same set merge, but only where one of the
    // two may be passed.
    {"^a*a+b", {"b", "ab", "aab"}},
    {"^a+a*b", {"b", "ab", "aab"}},
    {"^a+a+b", {"ab", "aab"}},
    {"^a+$?a+b", {"ab", "aab"}},
    {"^a*^a*b", {"b", "ab"}},
    {"^[ab]*[ba]+c", {"c", "bac"}},
    {"^a?a*b", {"b", "aab"}},
    // Alternatives written alike are dropped with their groups.
    {"^(a(b)|a(b)|x)+y", {"y", "aby", "abxaby", "ay"}},
    {"^(|)a(|b|b|)c", {"ac", "abc", "abbc"}},
};

TEST(Automaton, AgreesWithTheWalkOnTheCorners)
{
    Tally tally;
    for (const Corner& c : corners) {
        std::vector<std::string> subjects(c.subjects.begin(), c.subjects.end());
        compareOne(c.pattern, subjects, &tally);
    }
    EXPECT_EQ(tally.differences, 0);
}

TEST(Automaton, RunsOfOptionalPositionsCrossWords)
{
    std::string as(100, 'a');
    Tally tally;
    for (int n : {62, 63, 64, 65, 127, 128, 129, 200}) {
        std::string optional;
        for (int i = 0; i < n; i++) {
            optional += i % 2 == 0 ? "a?" : "b*";
        }
        compareOne("c" + optional + "x", {"cx", "cax", "cbx", "ca", "c" + as, "c" + as + "x", "cbbbbx"}, &tally);
        compareOne("(" + optional + "y)+z", {"yz", "yyz", "abyaz", "ayabyz", "y"}, &tally);
        compareOne("(c)?" + optional + "(c)?x", {"cax", "cx", "acx", "bc"}, &tally);
    }
    EXPECT_EQ(tally.differences, 0);
}

// Words of nothing but chained positions take their chain from the top bit
// of the word below without carrying it: long literals, alone and as
// alternatives under a star, missed by one byte at either side of a word's
// edge.
TEST(Automaton, LongLiteralsCrossWords)
{
    std::string literal;
    for (int i = 0; i < 300; i++) {
        literal += static_cast<char>('a' + i % 26);
    }
    std::vector<std::string> subjects = {literal, "x" + literal + "y", literal.substr(1), literal.substr(0, 299)};
    for (std::size_t at : {62, 63, 64, 65, 127, 128, 191, 192}) {
        std::string missed = literal;
        missed[at] = '#';
        subjects.push_back(missed);
        subjects.push_back(missed + literal);
    }
    Tally tally;
    compareOne(literal, subjects, &tally);
    compareOne("(" + literal.substr(0, 150) + "|" + literal.substr(150) + ")+#", subjects, &tally);
    compareOne("(" + literal.substr(0, 140) + "|" + literal.substr(10, 140) + "|z)*" + literal.substr(140, 10),
               subjects, &tally);
    EXPECT_EQ(tally.differences, 0);
}

TEST(Automaton, RefusesWhatTheCompilerRefuses)
{
    for (const char* pattern : {"*a", "(ab", "a**", "[z-a]", "ab\\", "()*"}) {
        EXPECT_EQ(RegautoPtr(regautobuild(pattern)), nullptr) << pattern;
    }
    EXPECT_EQ(RegautoPtr(regautobuild(nullptr)), nullptr);
}

// Random patterns of the fuzz target's grammar on random subjects. The
// rounds can be raised for a long run: URGX_DIFF_ROUNDS=300000.
TEST(Automaton, AgreesWithTheWalkOnRandomPatterns)
{
    long rounds = 20000;
    if (const char* env = std::getenv("URGX_DIFF_ROUNDS")) {
        rounds = std::atol(env);
    }
    Dice dice;
    Tally tally;
    for (long round = 0; round < rounds; round++) {
        PatternGen gen{dice};
        std::string pattern = round % 4 == 3 ? tokenSoup(dice) : gen.alternatives(0);
        // Now and then a pattern of several words, for the rows that cross them.
        while (round % 8 == 5 && pattern.size() < 200) {
            pattern += gen.sequence(0);
        }
        std::vector<std::string> subjects;
        for (int s = 0; s < 40; s++) {
            subjects.push_back(randomSubject(dice, s < 30 ? 10 : 70));
        }
        compareOne(pattern, subjects, &tally);
    }
    EXPECT_EQ(tally.differences, 0);
    // Guards the generator: it must keep producing patterns that compile and match.
    EXPECT_GT(tally.compiled, rounds / 3);
    EXPECT_GT(tally.matched, tally.compared / 10);
    std::printf("compiled %ld patterns, compared %ld searches, %ld matched\n", tally.compiled, tally.compared,
                tally.matched);
}

}  // namespace
