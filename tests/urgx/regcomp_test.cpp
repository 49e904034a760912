// Compiler tests: node programs byte for byte, hints, and every rejection.
#include "match_spans.h"
#include "urgx/regexp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Checks what regcomp produces from a pattern: the bytes of the node program, the search hints, or
// the error text. Most tests run a table of patterns through compiledHex or compileError and
// compare the answer with the row. The memory tests hand regcomp_report an allocator of their own;
// takeRecording leaves the requested size in this variable, which has to be set to 0 before a
// compile whose size is to be checked. The remaining tests cover size limits, which error wins,
// and silence on rejection.
std::size_t takenBytes = 0;

// Takes the block with malloc because RegexpPtr gives the record back with free.
void* takeRecording(std::size_t bytes)
{
    takenBytes = bytes;
    return std::malloc(bytes);
}

void* takeNothing(std::size_t)
{
    return nullptr;
}

// The whole program of a fresh compile as hex bytes, "9C 06 00 ...".
std::string compiledHex(const char* pattern)
{
    takenBytes = 0;
    const char* error = nullptr;
    RegexpPtr prog(regcomp_report(pattern, &error, takeRecording));
    if (prog == nullptr) {
        return std::string("rejected: ") + error;
    }
    std::string hex;
    const unsigned char* bytes = regprogbytes(prog.get());
    // The one block has to hold the record and the program behind it.
    EXPECT_GE(takenBytes, sizeof(regexp) + static_cast<std::size_t>(prog->proglen));
    for (std::int32_t i = 0; i < prog->proglen; i++) {
        // Room for a space, two digits and the terminator. Only the first byte goes without a
        // space, so n bytes give 3n - 1 characters.
        char byte[4];
        std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", bytes[i]);
        hex += byte;
    }
    return hex;
}

// Gives the error text, or "compiled" for a pattern that was accepted, so one string comparison
// serves both outcomes.
const char* compileError(const char* pattern)
{
    const char* error = nullptr;
    RegexpPtr prog(regcomp_report(pattern, &error));
    return prog == nullptr ? error : "compiled";
}

struct ProgramCase {
    const char* pattern;
    const char* hex;
};

// Offsets in the comments count from the stamp byte.
const ProgramCase programCases[] = {
    {"x", "9C 06 00 08 08 00 05 78 00 00 00 00"},
    {"", "9C 06 00 06 09 00 03 00 00 00"},
    {"a*b", "9C 06 00 10 0A 00 08 08 00 00 61 00 08 00 05 62 00 00 00 00"},
    // x+ over a group: the BACK at 22 points 18 back to OPEN+1 at 4.
    {"(ab)+", "9C 06 00 1E 15 00 03 06 00 09 08 00 06 61 62 00 1F 00 03 06 00 06 07 00 12 06 00 03 09 00 03 00 00 00"},
    // x* over a group: BRANCH(x BACK) BRANCH(NOTHING), the BACK at 21 looping to 4.
    {"(a)*", "9C 06 00 1D 06 00 14 15 00 03 06 00 08 08 00 05 61 00 1F 00 03 07 00 11 06 00 03 09 00 03 00 00 00"},
    {"x?", "9C 06 00 11 06 00 08 08 00 08 78 00 06 00 03 09 00 03 00 00 00"},
    {"()", "9C 06 00 0F 15 00 03 06 00 06 09 00 03 1F 00 03 00 00 00"},
    {"a|b", "9C 06 00 08 08 00 0D 61 00 06 00 08 08 00 05 62 00 00 00 00"},
    {"a|", "9C 06 00 08 08 00 0B 61 00 06 00 06 09 00 03 00 00 00"},
    {"abc*", "9C 06 00 11 08 00 06 61 62 00 0A 00 08 08 00 00 63 00 00 00 00"},
    {"[]a-c-e]", "9C 06 00 0D 04 00 0A 5D 61 62 63 64 65 00 00 00 00"},
    {"[^0-9]+$", "9C 06 00 17 0B 00 11 05 00 00 30 31 32 33 34 35 36 37 38 39 00 02 00 03 00 00 00"},
    {"^.\\*", "9C 06 00 0E 01 00 03 03 00 03 08 00 05 2A 00 00 00 00"},
    {"a$b", "9C 06 00 10 08 00 05 61 00 02 00 03 08 00 05 62 00 00 00 00"},
    {"\xE9*", "9C 06 00 0B 0A 00 08 08 00 00 E9 00 00 00 00"},
    // Inside brackets a backslash and the metacharacters are members.
    {"[\\^$.]", "9C 06 00 0B 04 00 08 5C 5E 24 2E 00 00 00 00"},
    {"[a-a]", "9C 06 00 08 04 00 05 61 00 00 00 00"},
    {"[-a]", "9C 06 00 09 04 00 06 2D 61 00 00 00 00"},
    {"[a-]", "9C 06 00 09 04 00 06 61 2D 00 00 00 00"},
    {"[\xF0-\xF2]", "9C 06 00 0A 04 00 07 F0 F1 F2 00 00 00 00"},
};

TEST(Regcomp, EmitsTheNodeProgram)
{
    for (const ProgramCase& c : programCases) {
        EXPECT_EQ(compiledHex(c.pattern), c.hex) << "pattern " << c.pattern;
    }
}

// Short programs leave the high byte of an offset at 0, so a run of 300 is needed to see the
// order. The BRANCH at 1 holds 0x133, which is 307 and leads to 308; the EXACTLY at 4 holds 0x130,
// which is 304 and leads to the same place.
TEST(Regcomp, StoresOffsetsAbove255HighByteFirst)
{
    std::string run(300, 'q');
    RegexpPtr prog(regcomp(run.c_str()));
    ASSERT_NE(prog, nullptr);
    const unsigned char* bytes = regprogbytes(prog.get());
    // BRANCH at 1 reaches END at 308; EXACTLY at 4 reaches it too.
    EXPECT_EQ(bytes[2], 0x01);
    EXPECT_EQ(bytes[3], 0x33);
    EXPECT_EQ(bytes[5], 0x01);
    EXPECT_EQ(bytes[6], 0x30);
    EXPECT_EQ(bytes[308], END);
}

// A firstch of 0 and a null mustlit both stand for no hint.
struct HintCase {
    const char* pattern;
    unsigned char firstch;
    unsigned char anchored;
    const char* mustlit;
};

// Rows with a first character or an anchor expect no literal. Otherwise the longest literal wins
// and the later one on a tie: ".*abcd.*def" gives "abcd", but ".*abc.*def" gives "def". Literals
// inside a group do not count, as "x*(abc)" shows, nor do those of a pattern with several
// alternatives.
const HintCase hintCases[] = {
    {"x", 'x', 0, nullptr},
    {"abc", 'a', 0, nullptr},
    {"^abc", 0, 1, nullptr},
    {"a|b", 0, 0, nullptr},
    {"", 0, 0, nullptr},
    {"^a*b", 0, 1, nullptr},
    {"a*b", 0, 0, "b"},
    {".*abc.*def", 0, 0, "def"},
    {".*abcd.*def", 0, 0, "abcd"},
    {"a+bcd+ef", 0, 0, "ef"},
    {"[ab]*xyz", 0, 0, "xyz"},
    {"(ab)*c", 0, 0, "c"},
    {"(a*)bc", 0, 0, "bc"},
    {"(a|b*)c", 0, 0, "c"},
    {".*(xyz|w)q", 0, 0, "q"},
    {"x*(abc)", 0, 0, nullptr},
    {"x?abc", 0, 0, nullptr},
    {"ab*cde", 'a', 0, nullptr},
    {"a$b", 'a', 0, nullptr},
    {"\\.*ab|x*cd", 0, 0, nullptr},
    {"\xC3\xA9t\xC3\xA9", 0xC3, 0, nullptr},
};

TEST(Regcomp, DerivesHints)
{
    for (const HintCase& c : hintCases) {
        RegexpPtr prog(regcomp(c.pattern));
        ASSERT_NE(prog, nullptr) << c.pattern;
        EXPECT_EQ(prog->firstch, c.firstch) << c.pattern;
        EXPECT_EQ(prog->anchored, c.anchored) << c.pattern;
        if (c.mustlit == nullptr) {
            EXPECT_EQ(prog->mustlit, nullptr) << c.pattern;
            EXPECT_EQ(prog->mustlen, 0) << c.pattern;
            // The checks below read through mustlit, so a row without a literal must stop here.
            continue;
        }
        ASSERT_NE(prog->mustlit, nullptr) << c.pattern;
        EXPECT_STREQ(prog->mustlit, c.mustlit) << c.pattern;
        EXPECT_EQ(prog->mustlen, static_cast<std::int32_t>(std::strlen(c.mustlit))) << c.pattern;
        // The literal is the text of an EXACTLY node of this very record.
        const char* program = reinterpret_cast<const char*>(regprogbytes(prog.get()));
        EXPECT_GT(prog->mustlit, program);
        // The text of a node starts REGNODE bytes behind its opcode, so stepping back that far
        // from the literal has to land on EXACTLY.
        EXPECT_EQ(prog->mustlit[-REGNODE], static_cast<char>(EXACTLY));
    }
}

struct ErrorCase {
    const char* pattern;
    const char* error;
};

// Where a pattern has two errors, the row fixes which one is reported: "(a**" is nested before it
// is unterminated, and "[z-a" has a bad range before it lacks its "]". Two tests use this table,
// so each row must be a pattern that is rejected.
const ErrorCase errorCases[] = {
    {nullptr, "NULL argument to regcomp"},
    {"((((((((((a))))))))))", "too many ()"},
    {"()()()()()()()()()()", "too many ()"},
    {"(ab", "unterminated ()"},
    {"(a|(b)", "unterminated ()"},
    {"ab)", "unmatched ()"},
    {"a)(", "unmatched ()"},
    {"*a", "?+* follows nothing"},
    {"a|+b", "?+* follows nothing"},
    {"(?a)", "?+* follows nothing"},
    {"^*", "*+ operand could be empty"},
    {"$+", "*+ operand could be empty"},
    {"()*", "*+ operand could be empty"},
    {"(a*)+", "*+ operand could be empty"},
    {"(a|)*", "*+ operand could be empty"},
    {"(^|a)+", "*+ operand could be empty"},
    {"(b?c*)*", "*+ operand could be empty"},
    {"a**", "nested *?+"},
    {"a*?", "nested *?+"},
    {"a+?", "nested *?+"},
    {"(a)?*", "nested *?+"},
    {"(a**", "nested *?+"},
    {"[z-a]", "invalid [] range"},
    {"[a-c-b]", "invalid [] range"},
    {"[\xF0-\x41]", "invalid [] range"},
    {"[z-a", "invalid [] range"},
    {"[a", "unmatched []"},
    {"[", "unmatched []"},
    {"[]", "unmatched []"},
    {"[^]", "unmatched []"},
    {"[a-", "unmatched []"},
    {"ab\\", "trailing \\"},
    {"(\\", "trailing \\"},
};

TEST(Regcomp, RejectsBadPatternsWithTheirText)
{
    for (const ErrorCase& c : errorCases) {
        EXPECT_STREQ(compileError(c.pattern), c.error) << (c.pattern != nullptr ? c.pattern : "(null)");
    }
}

TEST(Regcomp, AcceptsTheBorderCases)
{
    const char* accepted[] = {"(((((((((a)))))))))",
                              "()",
                              "(a?)?",
                              "^?",
                              "$?",
                              "a$b",
                              "a^b",
                              "[]]",
                              "[-]",
                              "[^-]",
                              "[a-c-e]",
                              "]{}-",
                              "x|",
                              "|",
                              "(|)",
                              "(a|b?)?c"};
    for (const char* pattern : accepted) {
        EXPECT_STREQ(compileError(pattern), "compiled") << pattern;
    }
}

// The allocator's null has to come back as an ordinary rejection with its own text.
TEST(Regcomp, ReportsOutOfSpaceWhenMemoryIsShort)
{
    const char* error = nullptr;
    EXPECT_EQ(regcomp_report("abc", &error, takeNothing), nullptr);
    EXPECT_STREQ(error, "out of space");
}

// A literal run of n characters compiles to 11 + n bytes.
TEST(Regcomp, RefusesProgramsOf32767BytesBeforeTakingMemory)
{
    std::string largest(REGMAXPROG - 11, 'a');
    // Comparing the length is enough: a rejection would give a short text instead of three
    // characters per byte less one.
    EXPECT_EQ(compiledHex(largest.c_str()).size(), 3u * REGMAXPROG - 1);

    std::string tooBig(REGMAXPROG - 10, 'a');
    // Set to 0 so that the last check proves the allocator was not called for the pattern one
    // character longer.
    takenBytes = 0;
    const char* error = nullptr;
    EXPECT_EQ(regcomp_report(tooBig.c_str(), &error, takeRecording), nullptr);
    EXPECT_STREQ(error, "regexp too big");
    EXPECT_EQ(takenBytes, 0u);
}

// Sizing a pattern whose program would pass 2^31 bytes must still refuse it,
// not wrap the count round to a small block and overrun it.
TEST(Regcomp, RefusesHugePatternsWithoutWrappingTheSize)
{
    std::string ranges;
    // Each set has 255 members and takes 259 bytes: three for the node head, the members and a
    // terminator. 8500000 of them come to 2201500000 bytes, just above 2^31, which is 2147483648.
    for (int i = 0; i < 8500000; i++) {
        ranges += "[\x01-\xFF]";
    }
    EXPECT_STREQ(compileError(ranges.c_str()), "regexp too big");
}

// The run of 40000 is already over the size limit when the "(" is reached, so the compiler has to
// read on to the end of the pattern before it may report the size.
TEST(Regcomp, SyntaxErrorsBehindTooBigStillWin)
{
    std::string pattern(40000, 'a');
    pattern += "(";
    EXPECT_STREQ(compileError(pattern.c_str()), "unterminated ()");
}

// Goes through regcomp, which has no error argument, so a rejection shows only as null. Both
// streams are captured around the whole table, and a single character printed for one row fails
// the test.
TEST(Regcomp, PrintsNothingForRejectedPatterns)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (const ErrorCase& c : errorCases) {
        EXPECT_EQ(regcomp(c.pattern), nullptr);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
