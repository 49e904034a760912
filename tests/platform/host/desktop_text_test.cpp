// Titles for the switch list: Latin-1 to UTF-8, and cutting that never
// leaves half a character.
#include <gtest/gtest.h>

#include "platform/host/host_desktop_text.h"

TEST(DesktopText, Latin1BecomesUtf8) {
    EXPECT_EQ(latin1_to_utf8("Caf\xe9 \xfc\xdf \xa0!"), "Caf\xc3\xa9 \xc3\xbc\xc3\x9f \xc2\xa0!");
    EXPECT_EQ(latin1_to_utf8("plain"), "plain");
    EXPECT_EQ(latin1_to_utf8(std::string_view("\xff\x80", 2)), "\xc3\xbf\xc2\x80");
}

TEST(DesktopText, CutStopsOnACharacterBoundary) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string cut;
    };
    const Case cases[] = {
        {"short", 63, "short"},
        {"abcdef", 3, "abc"},
        {"ab\xc3\xa9", 3, "ab"},              // two-byte character across the limit
        {"ab\xc3\xa9", 4, "ab\xc3\xa9"},      // ends exactly on it
        {"a\xe2\x82\xac" "b", 3, "a"},        // three-byte euro sign
        {"a\xe2\x82\xac" "b", 4, "a\xe2\x82\xac"},
        {"\xf0\x9f\x98\x80" "x", 2, ""},      // four-byte character
        {std::string(70, 'x'), 63, std::string(63, 'x')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cut_utf8(c.text, c.limit), c.cut) << c.text << " / " << c.limit;
    }
}

TEST(DesktopText, ControlCharactersBecomeSpaces) {
    struct Case {
        std::string title, printable;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"a\nb\rc\td", "a b c d"},
        {std::string("nul\0in", 6), "nul in"},
        {"esc\x1b[31m", "esc [31m"},
        {"del\x7f", "del "},
        {"c1 \xc2\x80 \xc2\x9f", "c1    "},  // U+0080 and U+009F: one space each
        {"not c1 \xc2\xa0\xc3\x80", "not c1 \xc2\xa0\xc3\x80"},  // U+00A0, U+00C0 stay
        {"cut \xc2", "cut \xc2"},                     // a lone lead byte is left to the cut
    };
    for (const Case& c : cases) {
        EXPECT_EQ(printable_title(c.title), c.printable) << c.title;
    }
}
