// The installed system's language, boot drive and eComStation check.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fake_system.h"
#include "msg/language.h"
#include "msg/test_reset.h"

namespace {

struct LanguageCase {
    char letter;
    std::optional<std::string> answers;  // message 0 of OSO001.MSG; none: unreadable
    const char* language;
};

// The letter is printed as a number, so that the zero byte shows as 0 and 'G' as 71.
void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << "letter " << static_cast<int>(c.letter) << ", answers "
        << (c.answers ? "\"" + *c.answers + "\"" : "unreadable");
}

class DetectLanguage : public testing::TestWithParam<LanguageCase> {};

TEST_P(DetectLanguage, FollowsTheFirstMatchingRule) {
    const LanguageCase& c = GetParam();
    FakeSystemScope scope;
    FakeSystem& system = scope.system();
    system.sysLevel['C'] = sys_level_file(c.letter);
    if (c.answers) {
        set_system_answers(system, *c.answers);
    } else {
        // With no answers the fetch of message 0 fails with unreadableFileRc, which is a different
        // case from an empty text.
        system.unreadableFiles.insert("OSO001.MSG");
    }
    EXPECT_STREQ(detect_language(), c.language);
    // Has to be an ASSERT, because the next line indexes the first element.
    ASSERT_EQ(system.opens.size(), 1u);
    EXPECT_EQ(system.opens[0].name, "C:\\os2\\install\\syslevel.os2");
    EXPECT_TRUE(system.openHandles.empty()) << "the system level file is left open";
}

INSTANTIATE_TEST_SUITE_P(
    Rules, DetectLanguage,
    testing::Values(LanguageCase{'0', "Y N A R I", "eng"}, LanguageCase{'_', "Y N A R I", "eng"},
                    LanguageCase{'_', "T N A P I", "eng"}, LanguageCase{'D', "J N A W I", "dan"},
                    LanguageCase{'F', "O N A R I", "fra"}, LanguageCase{'F', "Y N A R I", "fin"},
                    LanguageCase{'F', "o n a r i", "fin"}, LanguageCase{'G', "Y N A R I", "deu"},
                    LanguageCase{'G', "", "deu"}, LanguageCase{'H', "J N A H N", "ndl"},
                    LanguageCase{'H', "Y N A R I", "kor"}, LanguageCase{'I', "S N A R I", "ita"},
                    LanguageCase{'N', "J N A R I", "nor"}, LanguageCase{'S', "S N A R I", "esp"},
                    LanguageCase{'W', "J N A R I", "swe"}, LanguageCase{'J', "Y N A R I", "jpn"},
                    LanguageCase{'P', "S N A R I", "ptg"}, LanguageCase{'B', "S N A R I", "ptb"},
                    LanguageCase{'C', "O N A R I", "frc"}, LanguageCase{'T', "Y N A R I", "twn"},
                    LanguageCase{'O', "T N A P I", "pol"}, LanguageCase{'0', "T N A P I", "pol"},
                    LanguageCase{'0', "J N A W I", "eng"}, LanguageCase{'X', "Y N A R I", "eng"},
                    LanguageCase{'g', "Y N A R I", "eng"},
                    // A zero byte is no letter of any rule, though it ends every text.
                    LanguageCase{'\0', "T N A P I", "eng"},
                    // Blanks and control bytes anywhere are removed before comparing.
                    LanguageCase{'F', " O\tN A R\x01I ", "fra"},
                    // At most 19 characters with CR LF count; 20 make the fetch fail.
                    LanguageCase{'F', "O N A R I        ", "fra"},
                    LanguageCase{'G', "O N A R I         ", "eng"},
                    LanguageCase{'G', std::nullopt, "eng"}));

TEST(DetectLanguageFile, OpensReadOnlyWithoutCreatingOrExtendedAttributes) {
    FakeSystemScope scope;
    scope.system().sysLevel['C'] = sys_level_file('G');
    set_system_answers(scope.system(), "J N A W I");
    // The result does not matter here, only the arguments recorded by the open.
    detect_language();
    ASSERT_EQ(scope.system().opens.size(), 1u);
    const OpenCall& open = scope.system().opens[0];
    EXPECT_EQ(open.openFlags, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS);
    EXPECT_EQ(open.openMode, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE);
    EXPECT_FALSE(open.extendedAttributes);
}

TEST(DetectLanguageFile, FailuresGiveEnglishAndCloseTheFile) {
    struct Case {
        const char* what;
        std::optional<std::string> content;
        bool seekFails;
    };
    for (const Case& c :
         {Case{"no file", std::nullopt, false}, Case{"file too short", std::string(10, 'G'), false},
          Case{"seek fails", sys_level_file('G'), true}}) {
        FakeSystemScope scope;
        FakeSystem& system = scope.system();
        if (c.content) system.sysLevel['C'] = *c.content;
        system.seekFails = c.seekFails;
        set_system_answers(system, "J N A W I");
        EXPECT_STREQ(detect_language(), "eng") << c.what;
        EXPECT_TRUE(system.openHandles.empty()) << c.what;
    }
}

TEST(DetectLanguageFile, ReadsTheBootDrive) {
    FakeSystemScope scope;
    FakeSystem& system = scope.system();
    // Drives count from 1 for A, so 4 is D. Drive C has no file here, and only reading D can give
    // "deu".
    system.bootDrive = 4;
    system.sysLevel['D'] = sys_level_file('G');
    set_system_answers(system, "J N A W I");
    EXPECT_STREQ(detect_language(), "deu");
    EXPECT_EQ(system.opens.at(0).name, "D:\\os2\\install\\syslevel.os2");
}

TEST(DetectLanguageFile, WithoutBootDriveReadsDriveC) {
    FakeSystemScope scope;
    FakeSystem& system = scope.system();
    system.bootDrive.reset();
    // The file on D would give "deu", so "eng" together with the recorded name proves that C was
    // tried and D was not.
    system.sysLevel['D'] = sys_level_file('G');
    set_system_answers(system, "J N A W I");
    EXPECT_STREQ(detect_language(), "eng");
    EXPECT_EQ(system.opens.at(0).name, "C:\\os2\\install\\syslevel.os2");
}

TEST(QueryBootDrive, NamesTheDriveByLetter) {
    FakeSystemScope scope;
    // Changing the number between calls also shows that the drive is queried anew each time.
    scope.system().bootDrive = 1;
    EXPECT_EQ(query_boot_drive(), 'A');
    scope.system().bootDrive = 3;
    EXPECT_EQ(query_boot_drive(), 'C');
    scope.system().bootDrive = 26;
    EXPECT_EQ(query_boot_drive(), 'Z');
    scope.system().bootDrive.reset();
    EXPECT_EQ(query_boot_drive(), 'C');
}

TEST(IsEcsSystem, LoadsTheModuleOnceAndFreesItAtOnce) {
    ecs_reset_state();
    FakeSystemScope scope;
    FakeSystem& system = scope.system();
    system.modules.insert("SECURIT2");
    EXPECT_TRUE(is_ecs_system());
    ASSERT_EQ(system.loadedModules.size(), 1u);
    EXPECT_EQ(system.loadedModules[0], "SECURIT2");
    // Eight characters of "SECURIT2" and the terminating zero.
    EXPECT_EQ(system.loadBufferSizes[0], 9u);
    EXPECT_EQ(system.freedModules.size(), 1u);
    // Another load would now fail, so a second true can only be the remembered answer.
    system.modules.clear();
    EXPECT_TRUE(is_ecs_system());
    EXPECT_EQ(system.loadedModules.size(), 1u);
    EXPECT_EQ(system.freedModules.size(), 1u);
}

TEST(IsEcsSystem, RemembersAFailedLoadToo) {
    ecs_reset_state();
    FakeSystemScope scope;
    FakeSystem& system = scope.system();
    EXPECT_FALSE(is_ecs_system());
    // The module could be loaded from here on, so the second false must come from memory.
    system.modules.insert("SECURIT2");
    EXPECT_FALSE(is_ecs_system());
    EXPECT_EQ(system.loadedModules.size(), 1u);
    EXPECT_TRUE(system.freedModules.empty());
}

}  // namespace
