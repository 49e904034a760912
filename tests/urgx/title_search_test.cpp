// Title search tests: the codes for matching, missing and invalid patterns.
#include "urgx/title_search.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct SearchCase {
    const char* pattern;
    const char* subject;
    APIRET result;
};

const SearchCase searchCases[] = {
    {"pro.* [Tt]itle", "my program Title here", 0},
    {"pro.* [Tt]itle", "PRO title", 2},
    {"(ab", "ab", 87},
    {"(ab", nullptr, 87},
    {nullptr, "title", 87},
    {nullptr, nullptr, 87},
    {"^$", "", 0},
    {"a*", "", 0},
    {"x", "", 2},
    {"^OS/2 Window$", "OS/2 Window", 0},
    {"^OS/2 Window$", "OS/2 Window 2", 2},
    {"x", nullptr, 0},
};

TEST(TitleSearch, GivesZeroTwoOrEightySeven)
{
    for (const SearchCase& c : searchCases) {
        EXPECT_EQ(regex_search(c.pattern, c.subject), c.result)
            << (c.pattern != nullptr ? c.pattern : "(null)") << " on " << (c.subject != nullptr ? c.subject : "(null)");
    }
}

// The pattern compiled once for a command answers as the search by text.
TEST(TitleSearch, CompiledPatternGivesTheSameCodes)
{
    for (const SearchCase& c : searchCases) {
        RegautoPtr pattern = regex_compile_title(c.pattern);
        EXPECT_EQ(pattern == nullptr, c.result == 87) << (c.pattern != nullptr ? c.pattern : "(null)");
        if (pattern != nullptr && c.subject != nullptr) {
            EXPECT_EQ(regex_search_compiled(pattern.get(), c.subject), c.result) << c.pattern << " on " << c.subject;
        }
    }
}

TEST(TitleSearch, ValidatesPatterns)
{
    EXPECT_TRUE(regex_validate("pro.* [Tt]itle"));
    EXPECT_TRUE(regex_validate(""));
    const char* invalid[] = {"*abc", "(ab", "a**", "[z-a]", "ab\\", nullptr};
    for (const char* pattern : invalid) {
        EXPECT_FALSE(regex_validate(pattern)) << (pattern != nullptr ? pattern : "(null)");
    }
}

// Backtracking that would take 10^13 steps answers no match exactly.
TEST(TitleSearch, PathologicalSearchIsNoMatch)
{
    EXPECT_EQ(regex_search("(a|aa)*(b|c)", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"), 2u);
    EXPECT_EQ(regex_search("(.+)+:|Firefox", "Program 7 - Mozilla Firefox - PMMail/2 - Inbox (3 unread) - EPM"), 0u);
}

// The compiled pattern is kept for the next title: it must follow the
// pattern's text, also when the caller rewrites the same buffer.
TEST(TitleSearch, ReusesTheCompiledPatternOnlyForTheSameText)
{
    char pattern[] = "^Editor";
    EXPECT_EQ(regex_search(pattern, "Editor - C:\\CONFIG.SYS"), 0u);
    EXPECT_EQ(regex_search(pattern, "System Editor"), 2u);
    std::memcpy(pattern, "^System", sizeof pattern);
    EXPECT_EQ(regex_search(pattern, "System Editor"), 0u);
    EXPECT_EQ(regex_search(pattern, "Editor - C:\\CONFIG.SYS"), 2u);
    EXPECT_EQ(regex_search("(ab", "ab"), 87u);
    EXPECT_EQ(regex_search(pattern, "System Editor"), 0u);
    EXPECT_EQ(regex_search("", "System Editor"), 0u);
}

}  // namespace
