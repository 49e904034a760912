// Differential test: random patterns, translated for PCRE2, must match alike.
#include "match_spans.h"
#include "random_patterns.h"
#include "urgx/regexp.h"

// Checks the regexp engine against PCRE2 on generated input. Each round draws a pattern and forty
// subjects from one dice; compareOne compiles the pattern with both engines, PCRE2 getting it
// through toPcre2. Both answers are brought to the same Spans form, so a match must agree in its
// whole extent and in its groups. The translation relies on a pattern that regcomp accepted, so
// regcomp has to run first. A Tally gathers counts over the rounds and is judged at the end. The
// define has to stand before pcre2.h, which needs the code unit width.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

void appendByte(std::string* out, unsigned char c)
{
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x{%02x}", c);
    *out += escaped;
}

// The members of the set whose "[" is at text[i]; i ends behind its "]".
std::string setMembers(const std::string& text, std::size_t* i, bool* negated)
{
    // The set is known to close, since the pattern compiled, so the scans below do not check for
    // the end of the text.
    std::size_t at = *i + 1;
    *negated = text[at] == '^';
    if (*negated) {
        at++;
    }
    std::string members;
    // A "]" or "-" right behind the opening is a member. Without this step "[]a]" would end at
    // once with no members.
    if (text[at] == ']' || text[at] == '-') {
        members += text[at++];
    }
    while (text[at] != ']') {
        char c = text[at++];
        // A "-" in front of the closing "]" is a plain member, as in "[a-]".
        bool range = c == '-' && text[at] != ']';
        if (!range) {
            members += c;
            continue;
        }
        // A range starts at the character in front of its "-", which is a member already.
        for (int m = static_cast<unsigned char>(text[at - 2]) + 1; m <= static_cast<unsigned char>(text[at]); m++) {
            // m is an int so that a range up to 0xFF ends; an unsigned char would wrap to 0. In
            // "[a-c-e]" the second "-" starts from c and adds d and e.
            members += static_cast<char>(m);
        }
        at++;
    }
    *i = at + 1;
    return members;
}

// Our syntax in PCRE2's, for a pattern that compiled: every literal as a
// hex escape, sets written out member by member, ^ and $ as the subject
// anchors \A and \z (in a group, so that "?" may follow them); ".", the
// parentheses, "|" and the operators keep their meaning.
std::string toPcre2(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '\\') {
            // There is a character behind the backslash, because regcomp rejects a trailing one.
            appendByte(&out, static_cast<unsigned char>(text[i + 1]));
            i += 2;
        } else if (c == '[') {
            bool negated = false;
            std::string members = setMembers(text, &i, &negated);
            out += negated ? "[^" : "[";
            for (char m : members) {
                appendByte(&out, static_cast<unsigned char>(m));
            }
            out += "]";
        } else {
            if (c == '^') {
                out += "(?:\\A)";
            } else if (c == '$') {
                out += "(?:\\z)";
            } else if (std::strchr(".()|?+*", c) != nullptr) {
                out += c;
            } else {
                // Braces land here too: "a{2}" is four literals in our syntax, but a repeat count
                // in PCRE2 unless escaped.
                appendByte(&out, static_cast<unsigned char>(c));
            }
            i++;
        }
    }
    return out;
}

// Frees both objects on each way out of compareOne. After a failed compile both are still null,
// which the PCRE2 free functions accept.
struct Pcre2Pattern {
    pcre2_code* code = nullptr;
    pcre2_match_data* data = nullptr;
    ~Pcre2Pattern()
    {
        pcre2_match_data_free(data);
        pcre2_code_free(code);
    }
};

// PCRE2's answer as our spans; false when PCRE2 gave up on its own limits.
bool pcre2Spans(const Pcre2Pattern& pattern, const std::string& subject, bool* matched, Spans* spans)
{
    int rc = pcre2_match(pattern.code, reinterpret_cast<PCRE2_SPTR>(subject.c_str()), subject.size(), 0, 0,
                         pattern.data, nullptr);
    // Filled before the early returns, so that no match compares as all -1.
    spans->fill({-1, -1});
    *matched = rc > 0;
    if (rc == PCRE2_ERROR_NOMATCH) {
        return true;
    }
    if (rc <= 0) {
        return false;
    }
    PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(pattern.data);
    // rc is the highest group set plus one. For "(a)|(b)" on "a" it is 2, and group 2 keeps its
    // -1.
    for (int g = 0; g < rc && g < REGNSUB; g++) {
        if (ovector[2 * g] != PCRE2_UNSET) {
            (*spans)[g] = {static_cast<int>(ovector[2 * g]), static_cast<int>(ovector[2 * g + 1])};
        }
    }
    return true;
}

void compareOne(const std::string& pattern, const std::vector<std::string>& subjects, Tally* tally)
{
    RegexpPtr prog(regcomp(pattern.c_str()));
    if (prog == nullptr) {
        return;
    }
    tally->compiled++;
    std::string translated = toPcre2(pattern);
    Pcre2Pattern pcre;
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre.code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.c_str()), translated.size(), PCRE2_DOTALL, &error,
                              &offset, nullptr);
    ASSERT_NE(pcre.code, nullptr) << printable(pattern) << " as " << translated;
    pcre.data = pcre2_match_data_create_from_pattern(pcre.code, nullptr);
    for (const std::string& subject : subjects) {
        const char* bound = nullptr;
        int ours = regexec_report(prog.get(), subject.c_str(), &bound);
        bool theirs = false;
        Spans theirSpans;
        if (bound != nullptr || !pcre2Spans(pcre, subject, &theirs, &theirSpans)) {
            continue;
        }
        tally->compared++;
        tally->matched += ours;
        Spans ourSpans;
        ourSpans.fill({-1, -1});
        if (ours == 1) {
            ourSpans = regspans(prog.get(), subject.c_str());
        }
        if ((ours == 1) == theirs && ourSpans == theirSpans) {
            continue;
        }
        if (++tally->differences <= 20) {
            ADD_FAILURE() << "pattern " << printable(pattern) << " (PCRE2 " << translated << ") on \""
                          << printable(subject) << "\": ours " << ours << " " << testing::PrintToString(ourSpans)
                          << ", PCRE2 " << theirs << " " << testing::PrintToString(theirSpans);
        }
    }
}

TEST(Pcre2Differential, RandomPatternsMatchAlike)
{
    Dice dice;
    Tally tally;
    for (int round = 0; round < 6000; round++) {
        PatternGen gen{dice};
        std::string pattern = round % 4 == 3 ? tokenSoup(dice) : gen.alternatives(0);
        std::vector<std::string> subjects;
        for (int s = 0; s < 40; s++) {
            subjects.push_back(randomSubject(dice));
        }
        compareOne(pattern, subjects, &tally);
    }
    EXPECT_EQ(tally.differences, 0);
    // Guards the generator: it must keep producing patterns that compile and match.
    EXPECT_GT(tally.compiled, 2000);
    EXPECT_GT(tally.matched, tally.compared / 10);
    std::printf("compiled %ld patterns, compared %ld searches, %ld matched\n", tally.compiled, tally.compared,
                tally.matched);
}

// Pins exact translations, because a wrong one would show up above as a difference between the
// engines.
TEST(Pcre2Differential, TranslationOfTheSyntaxCorners)
{
    struct {
        const char* ours;
        const char* pcre2;
    } cases[] = {
        {"a\\*", "\\x{61}\\x{2a}"},
        {"^a$", "(?:\\A)\\x{61}(?:\\z)"},
        {"[]a-c-e]", "[\\x{5d}\\x{61}\\x{62}\\x{63}\\x{64}\\x{65}]"},
        {"[^\\-]", "[^\\x{5c}\\x{2d}]"},
        {"(a|)?", "(\\x{61}|)?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toPcre2(c.ours), c.pcre2);
    }
}

}  // namespace
