// Title search tests: the codes for matching, missing and invalid patterns.
#include "urgx/title_search.h"

#include <gtest/gtest.h>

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

TEST(TitleSearch, ValidatesPatterns)
{
    EXPECT_TRUE(regex_validate("pro.* [Tt]itle"));
    EXPECT_TRUE(regex_validate(""));
    const char* invalid[] = {"*abc", "(ab", "a**", "[z-a]", "ab\\", nullptr};
    for (const char* pattern : invalid) {
        EXPECT_FALSE(regex_validate(pattern)) << (pattern != nullptr ? pattern : "(null)");
    }
}

// A search that gives up on its bound is no match, not an error.
TEST(TitleSearch, PathologicalSearchIsNoMatch)
{
    EXPECT_EQ(regex_search("(a|aa)*(b|c)", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"), 2u);
}

} // namespace
