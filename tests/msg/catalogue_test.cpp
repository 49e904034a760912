// The bound catalogues: their names, numbering, types and texts byte for byte
// (German letters in code page 850).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "platform/common/bound_catalogue.h"
#include "platform/os2.h"

namespace {

// Compares the bound message catalogues with exact expected bytes, both through DosGetMessage and
// by walking the tables directly. The text tests fetch messages with this helper, which passes no
// insertion strings, so %1 and %2 come back as stored. The shape test then visits every entry of
// both catalogues and checks its type letter, line endings and placeholders, which covers messages
// that have no literal here.
std::string message(const char* file, ULONG number) {
    char buffer[2048];
    ULONG length = 0;
    EXPECT_EQ(DosGetMessage(nullptr, 0, buffer, sizeof buffer, number, file, &length), NO_ERROR);
    return std::string(buffer, length);
}

struct TextCase {
    ULONG number;
    const char* english;
    const char* german;
};

// gtest finds this overload by argument-dependent lookup and names a failing case by its number
// instead of dumping the struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << "message " << c.number; }

class CatalogueText : public testing::TestWithParam<TextCase> {};

TEST_P(CatalogueText, IsBoundByteForByte) {
    const TextCase& c = GetParam();
    EXPECT_EQ(message("TASKHENG.MSG", c.number), c.english);
    EXPECT_EQ(message("TASKHDEU.MSG", c.number), c.german);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, CatalogueText,
    testing::Values(
        TextCase{0, "Y N A R I\r\n", "J N A W I\r\n"},
        TextCase{1, "default;OS/2 FS;OS/2 win;PM;DOS FS;5;6;DOS win\r\n",
                 "default;OS/2 FS;OS/2 win;PM;DOS FS;5;6;DOS win\r\n"},
        TextCase{6,
                 "\r\nActive programs: (Help with /? and /?"
                 "?)\r\n\r\n",
                 "\r\nAktive Programme: (Hilfe mit /? und /?"
                 "?)\r\n\r\n"},
        TextCase{7,
                 "\r\nhwnd       PID    type     title\r\n"
                 "---------  ------ -------- ------------------------------------------\r\n\r\n",
                 "\r\nhwnd       PID    type     title\r\n"
                 "---------  ------ -------- ------------------------------------------\r\n\r\n"},
        TextCase{9, "Waiting for max. %1 seconds...\r\n\r\n",
                 "Warte f\x81r max. %1 Sekunde...\r\n\r\n"},
        TextCase{10, "force kill\r\n", "forciere Zerst\x94rung\r\n"},
        TextCase{15, "error: Presentation Manager  not available\r\n",
                 "Fehler: Presentation Manager nicht verf\x81gbar.\r\n"},
        TextCase{16, "error: not enough memory\r\n",
                 "Fehler: Nicht gen\x81gent Hauptspeicher.\r\n"},
        TextCase{20, "error: Invalid value for parameter /%1\r\n",
                 "Fehler: Ung\x81ltiger Wert f\x81r Parameter /%1\r\n"}));

TEST(CatalogueText, HelpTextsKeepTheirBlanksAndLines) {
    std::string english4 = message("TASKHENG.MSG", 4);
    EXPECT_TRUE(english4.starts_with("\r\nvalid actions for programs and its windows:\r\n\r\n"));
    EXPECT_TRUE(english4.ends_with(
        "\r\n                        performs action on invisible programs \r\n\r\n"));
    std::string german4 = message("TASKHDEU.MSG", 4);
    EXPECT_NE(german4.find("  /POs:x,y[,cx,cy]    - verschiebt [und \x84ndert Gr\x94\xE1"
                           "e] des "
                           "Fensters\r\n"),
              std::string::npos);
    EXPECT_EQ(message("TASKHENG.MSG", 3),
              "\r\n%1\r\n\r\nSyntax: %2 [action] [programid]\r\n        %2 /?|/??\r\n\r\n"
              "  /? - help for actions, /?? - help for program identifiers\r\n\r\n");
    std::string german5 = message("TASKHDEU.MSG", 5);
    EXPECT_NE(german5.find("  /Exename:[d:\\path\\]xxxx.exe\r\n                      - bearbeite"),
              std::string::npos);
    EXPECT_TRUE(german5.ends_with("versteckte Programme aus\r\n\r\n"));
}

TEST(CatalogueShape, EveryCatalogueHasAllMessagesInTheirForm) {
    const std::set<std::size_t> withPlaceholders = {3,  5,  9,  14, 19, 20, 21, 23, 25,
                                                    26, 27, 28, 29, 30, 31, 32, 33, 34};
    ASSERT_EQ(bound_catalogue_count, 2u);
    for (std::size_t c = 0; c < bound_catalogue_count; ++c) {
        const BoundCatalogue& catalogue = bound_catalogues[c];
        SCOPED_TRACE(catalogue.fileName);
        EXPECT_STREQ(catalogue.component, "PSV");
        ASSERT_EQ(catalogue.messageCount, 36u);
        for (std::size_t n = 0; n < catalogue.messageCount; ++n) {
            std::string_view text(catalogue.messages[n].text, catalogue.messages[n].length);
            SCOPED_TRACE(n);
            // The help screens: 3 to 5 and the section that --help adds, 35.
            bool screen = (n >= 3 && n <= 9) || n == 35;
            EXPECT_EQ(catalogue.messages[n].type, n <= 12 || n == 35 ? 'I' : 'E');
            EXPECT_TRUE(text.ends_with("\r\n"));
            EXPECT_EQ(text.ends_with("\r\n\r\n"), screen);
            EXPECT_EQ(text.find('%') != std::string_view::npos, withPlaceholders.contains(n));
            for (std::size_t i = 0; i < text.size(); ++i) {
                if (text[i] == '\n') {
                    EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
                }
            }
        }
    }
    EXPECT_STREQ(bound_catalogues[0].fileName, "TASKHENG.MSG");
    EXPECT_STREQ(bound_catalogues[1].fileName, "TASKHDEU.MSG");
}

}  // namespace
