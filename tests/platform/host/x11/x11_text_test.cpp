// Titles for the switch list: Latin-1 and COMPOUND_TEXT to UTF-8, and
// cutting that never leaves half a character.
#include <gtest/gtest.h>

#include "platform/host/desktop/host_desktop_text.h"
#include "platform/host/desktop/x11/x11_compound_text.h"

using taskherd::x11::compound_text_to_utf8;

TEST(DesktopText, Latin1BecomesUtf8) {
    EXPECT_EQ(latin1_to_utf8("Caf\xe9 \xfc\xdf \xa0!"), "Caf\xc3\xa9 \xc3\xbc\xc3\x9f \xc2\xa0!");
    EXPECT_EQ(latin1_to_utf8("plain"), "plain");
    EXPECT_EQ(latin1_to_utf8(std::string_view("\xff\x80", 2)), "\xc3\xbf\xc2\x80");
}

TEST(DesktopText, CompoundTextBecomesUtf8) {
    struct Case {
        std::string text, utf8;
    };
    const Case cases[] = {
        // ASCII and the right half of Latin-1 without any escape.
        {"Gr\xfc\xdf"
         "e",
         "Gr\xc3\xbc\xc3\x9f"
         "e"},
        {"\x1b-A\xe9t\xe9", "\xc3\xa9t\xc3\xa9"},
        {"\x1b-L\xbf\xe0\xd8\xd2\xd5\xe2 x", "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 x"},
        // Double-byte sets in the right half (JIS X 0208) and the left (GB 2312).
        {"\x1b$)B\xc6\xfc\xcb\xdc", "\xe6\x97\xa5\xe6\x9c\xac"},
        {"a\x1b$(AVP\x1b(Bb",
         "a\xe4\xb8\xad"
         "b"},
        {"\x1b%G\xe2\x82\xac\x1b%@!", "\xe2\x82\xac!"},
        // A set nobody knows, and a byte its set does not have.
        {"\x1b-Z\xa1.", "\xef\xbf\xbd."},
        {"\x1b-G\xa1.", "\xef\xbf\xbd."},
    };
    for (const Case& c : cases) EXPECT_EQ(compound_text_to_utf8(c.text), c.utf8) << c.text;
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
        {"ab\xc3\xa9", 3, "ab"},          // two-byte character across the limit
        {"ab\xc3\xa9", 4, "ab\xc3\xa9"},  // ends exactly on it
        {"a\xe2\x82\xac"
         "b",
         3, "a"},  // three-byte euro sign
        {"a\xe2\x82\xac"
         "b",
         4, "a\xe2\x82\xac"},
        {"\xf0\x9f\x98\x80"
         "x",
         2, ""},  // four-byte character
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
        // Invalid UTF-8 is replaced before control characters are looked
        // for: a raw 0x9B (an 8-bit CSI) never reaches the terminal.
        {"csi \x9b"
         "31m",
         "csi \xef\xbf\xbd"
         "31m"},
        {"cut \xc2", "cut \xef\xbf\xbd"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(printable_title(c.title), c.printable) << c.title;
    }
}

TEST(DesktopText, InvalidUtf8BecomesOneReplacementPerMaximalPart) {
    const std::string r = "\xef\xbf\xbd";
    struct Case {
        std::string text, valid;
    };
    const Case cases[] = {
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"a\x80"
         "b",
         "a" + r + "b"},  // stray continuation byte
        {"a\xe2\x82"
         "b",
         "a" + r + "b"},                           // truncated: one for the part
        {"a\xe2\x82", "a" + r},                    // truncated at the end
        {"\xc0\xaf", r + r},                       // overlong '/'
        {"\xe0\x80\xaf", r + r + r},               // overlong, three bytes
        {"\xed\xa0\x80", r + r + r},               // a surrogate
        {"\xf4\x90\x80\x80", r + r + r + r},       // past U+10FFFF
        {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},  // U+10FFFF itself
        {"\xff\xfe", r + r},
        {"\xc3\xc3\xa9", r + "\xc3\xa9"},  // a lead byte cut short by another
    };
    for (const Case& c : cases) {
        EXPECT_EQ(valid_utf8(c.text), c.valid) << c.text;
    }
}
