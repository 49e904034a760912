// The locale's language as the host presents it: the national-version letter
// of the system level file and the answer letters of the system message 0,
// and the language the program makes of them.
#include <cstdlib>

#include "msg/language.h"
#include "process_children.h"

namespace {

// One row of the table: the three locale variables to set, then the letter, answer text and
// language code expected from them. A null pointer stands for an unset variable and "" for one
// that is set but empty, and the rows rely on that difference.
struct LocaleCase {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    char letter;
    const char* answers;
    const char* language;
};

class ProcessLanguage : public HostProcessTest, public ::testing::WithParamInterface<LocaleCase> {
protected:
    // All three variables are set or removed for each row, so neither the caller's environment nor
    // the row before can decide the result.
    void SetUp() override {
        set("LC_ALL", GetParam().lcAll);
        set("LC_MESSAGES", GetParam().lcMessages);
        set("LANG", GetParam().lang);
    }
    static void set(const char* name, const char* value) {
        if (value == nullptr) {
            unsetenv(name);
        } else {
            // The 1 replaces an existing value; with 0 a variable already in the environment would
            // win over the row. An empty string is stored as it is, which the row with LC_ALL ""
            // needs.
            setenv(name, value, 1);
        }
    }
};

// Follows the path a program takes: boot drive, level file, one byte at offset 46. It uses EXPECT
// and not ASSERT because ASSERT works only in functions returning void. After a failed read the
// '?' remains, which matches no row.
char version_letter() {
    ULONG drive = 0;
    EXPECT_EQ(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &drive, sizeof drive), NO_ERROR);
    // Drives count from 1 for A, so 3 is the C drive named in the path below.
    EXPECT_EQ(drive, 3U);
    HFILE file = 0;
    ULONG action = 0;
    EXPECT_EQ(DosOpen("c:\\OS2\\Install\\SYSLEVEL.OS2", &file, &action, 0, FILE_NORMAL,
                      OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY, nullptr),
              NO_ERROR);
    ULONG position = 0;
    ULONG got = 0;
    char letter = '?';
    EXPECT_EQ(DosSetFilePtr(file, 46, FILE_BEGIN, &position), NO_ERROR);
    EXPECT_EQ(DosRead(file, &letter, 1, &got), NO_ERROR);
    EXPECT_EQ(got, 1U);
    EXPECT_EQ(DosClose(file), NO_ERROR);
    return letter;
}

// Builds the string from the returned length and not up to a terminator, so the line end belongs
// to the result; the test adds "\r\n" to the row's text for that reason.
std::string answers() {
    char text[64] = {};
    ULONG length = 0;
    EXPECT_EQ(DosGetMessage(nullptr, 0, text, sizeof text, 0, "oso001.msg", &length), NO_ERROR);
    return std::string(text, length);
}

TEST_P(ProcessLanguage, PresentsTheLocalesLanguage) {
    const LocaleCase& c = GetParam();
    EXPECT_EQ(version_letter(), c.letter);
    EXPECT_EQ(answers(), std::string(c.answers) + "\r\n");
    EXPECT_STREQ(detect_language(), c.language);
}

// LC_ALL wins over LC_MESSAGES and that over LANG: fr_FR.UTF-8, nl_NL and de_DE together give 'F'
// and "fra". An empty LC_ALL is passed over, so nl_NL then decides. The letter alone does not
// identify a language, as French and Finnish share 'F' and Dutch and Korean share 'H'.
INSTANTIATE_TEST_SUITE_P(
    Locales, ProcessLanguage,
    ::testing::Values(LocaleCase{nullptr, nullptr, "de_DE.UTF-8", 'G', "J N A W I", "deu"},
                      LocaleCase{nullptr, nullptr, "C", '0', "Y N A R I", "eng"},
                      LocaleCase{nullptr, nullptr, "POSIX", '0', "Y N A R I", "eng"},
                      LocaleCase{nullptr, nullptr, nullptr, '0', "Y N A R I", "eng"},
                      LocaleCase{nullptr, nullptr, "fr_FR", 'F', "O N A R I", "fra"},
                      LocaleCase{nullptr, nullptr, "fr_CA.UTF-8", 'C', "O N A R I", "frc"},
                      LocaleCase{nullptr, nullptr, "fi_FI.UTF-8", 'F', "K E P U O", "fin"},
                      LocaleCase{nullptr, nullptr, "nl_NL.UTF-8", 'H', "J N A H N", "ndl"},
                      LocaleCase{nullptr, nullptr, "ko_KR.UTF-8", 'H', "Y N A R I", "kor"},
                      LocaleCase{nullptr, nullptr, "pl_PL.UTF-8", '0', "T N A P I", "pol"},
                      LocaleCase{nullptr, nullptr, "pt_BR.UTF-8", 'B', "S N A R I", "ptb"},
                      LocaleCase{nullptr, nullptr, "de_AT.UTF-8@euro", 'G', "J N A W I", "deu"},
                      LocaleCase{"fr_FR.UTF-8", "nl_NL", "de_DE", 'F', "O N A R I", "fra"},
                      LocaleCase{"", "nl_NL", "de_DE", 'H', "J N A H N", "ndl"},
                      LocaleCase{nullptr, "C", "de_DE", '0', "Y N A R I", "eng"}));

using ProcessSystemFiles = HostProcessTest;

TEST_F(ProcessSystemFiles, OnlyDriveCHasASystemLevelFileAndNoModuleLoads) {
    HFILE file = 0;
    ULONG action = 0;
    // The path that opens on drive C, in another letter case: the drive is what makes it fail.
    EXPECT_EQ(DosOpen("D:\\os2\\install\\syslevel.os2", &file, &action, 0, FILE_NORMAL,
                      OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY, nullptr),
              ERROR_OPEN_FAILED);
    EXPECT_EQ(DosClose(12345), ERROR_INVALID_HANDLE);
    char failed[16] = {};
    HMODULE module = 0;
    EXPECT_EQ(DosLoadModule(failed, sizeof failed, "SECURIT2", &module), ERROR_FILE_NOT_FOUND);
    EXPECT_STREQ(failed, "SECURIT2");
    EXPECT_EQ(DosFreeModule(12345), ERROR_INVALID_HANDLE);
}

}  // namespace
