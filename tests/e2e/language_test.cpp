// End to end: the message language from TASKHERD_LANGUAGE or the installed
// system, and the German texts on a UTF-8 terminal.
#include <gtest/gtest.h>

#include "tool_run.h"

namespace {

using nlohmann::json;

// Checks which language the tool's messages come out in and how they are encoded. The
// parameterised cases merge settings into a base system, run the tool with an invalid parameter,
// and recognise the chosen catalogue by the error text. The tests after them cover the file access
// behind the detection, the output on a UTF-8 terminal, and two more German messages.
const char* const kEnglish = "error: Invalid parameter /FOO\r\n";
// \x81 is ü as a single byte in code page 850; the escape ends before l, which is no hexadecimal
// digit.
const char* const kGermanCp850 = "Fehler: Ung\x81ltiger Parameter /FOO\r\n";

struct LanguageCase {
    const char* name;
    std::map<std::string, std::string> env;
    json system;  // merged into the base system
    std::string err;
};

class Language : public testing::TestWithParam<LanguageCase> {};

TEST_P(Language, ChoosesTheCatalogue) {
    const LanguageCase& c = GetParam();
    json system = base_system();
    // The recursive update keeps the base settings a case does not name. It also stores a null as
    // a value, which the cases with nullptr need; merge_patch would remove the key instead.
    system.update(c.system, true);
    ToolRun run = run_tool(system, {"/foo"}, c.env);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.exitCode, 87);
}

// Describes drive C only; a case about another boot drive writes its JSON out.
json sys_level(const char* letter, const char* answers) {
    return {{"system", {{"sysLevel", {{"C", letter}}}, {"answers", answers}}}};
}

const std::map<std::string, std::string> kNoVariable = {{"TASKHERD_LANGUAGE", ""}};

// A three-letter value decides even when it has no catalogue: "fra" gives English on a system set
// up as German. "de" has the wrong length, so the same system then gives German. Boot drive 4 is
// D, counting from A as 1.
INSTANTIATE_TEST_SUITE_P(
    Rules, Language,
    testing::Values(
        LanguageCase{"VariableDeu", {{"TASKHERD_LANGUAGE", "deu"}}, json::object(), kGermanCp850},
        LanguageCase{
            "VariableTrimmed", {{"TASKHERD_LANGUAGE", " deu\t"}}, json::object(), kGermanCp850},
        LanguageCase{
            "VariableUpperCase", {{"TASKHERD_LANGUAGE", "DEU"}}, json::object(), kGermanCp850},
        LanguageCase{"VariableNameCaseIgnored",
                     {{"TASKHERD_LANGUAGE", ""}, {"taskherd_language", "deu"}},
                     json::object(),
                     kGermanCp850},
        LanguageCase{"UnknownLanguageFallsBack",
                     {{"TASKHERD_LANGUAGE", "fra"}},
                     sys_level("G", "J N A W I"),
                     kEnglish},
        LanguageCase{"TwoLettersIgnored",
                     {{"TASKHERD_LANGUAGE", "de"}},
                     sys_level("G", "J N A W I"),
                     kGermanCp850},
        LanguageCase{"LongValueIgnored",
                     {{"TASKHERD_LANGUAGE", "deutsch"}},
                     sys_level("0", "Y N A R I"),
                     kEnglish},
        LanguageCase{"SystemGerman", kNoVariable, sys_level("G", "Y N A R I"), kGermanCp850},
        LanguageCase{"SystemFrench", kNoVariable, sys_level("F", "O N A R I"), kEnglish},
        LanguageCase{"SystemNoLevelFile", kNoVariable, json::object(), kEnglish},
        LanguageCase{"SystemMessageUnreadable",
                     kNoVariable,
                     {{"system", {{"sysLevel", {{"C", "G"}}}, {"answers", nullptr}}}},
                     kEnglish},
        LanguageCase{"SystemLevelFileShort", kNoVariable, sys_level("", "J N A W I"), kEnglish},
        LanguageCase{"BootDriveD",
                     kNoVariable,
                     {{"system", {{"bootDrive", 4}, {"sysLevel", {{"D", "G"}}}}}},
                     kGermanCp850},
        LanguageCase{"BootDriveUnknownReadsC",
                     kNoVariable,
                     {{"system", {{"bootDrive", nullptr}, {"sysLevel", {{"D", "G"}}}}}},
                     kEnglish}),
    [](const testing::TestParamInfo<LanguageCase>& info) { return info.param.name; });

TEST(Language, DetectionClosesTheLevelFile) {
    json system = base_system();
    system.update(sys_level("G", "J N A W I"), true);
    ToolRun run = run_tool(system, {"/Q"}, kNoVariable);
    EXPECT_EQ(run.exitCode, 0);
    // The complete log: one open and its close, with no second read of the file and no other
    // recorded call.
    EXPECT_EQ(events_of(run), json::parse(R"([
        {"call": "DosOpen", "name": "C:\\os2\\install\\syslevel.os2", "rc": 0},
        {"call": "DosClose", "name": "C:\\os2\\install\\syslevel.os2"}])"));
}

TEST(Language, GermanReadsAsUtf8OnAUtf8Terminal) {
    ToolRun run =
        run_tool(base_system(), {"/foo"}, {{"TASKHERD_LANGUAGE", "deu"}, {"LANG", "C.UTF-8"}});
    // Here ü is the two bytes C3 BC of UTF-8, in place of the single byte 81 expected above.
    EXPECT_EQ(run.err, "Fehler: Ungültiger Parameter /FOO\r\n");
}

TEST(Language, GermanWaitAndNotFound) {
    ToolRun run =
        run_tool(base_system(), {"/Q", "/W:1", "Nirgends"}, {{"TASKHERD_LANGUAGE", "deu"}});
    // The notice about waiting goes to standard output and the failure to standard error. A limit
    // of 1 takes the singular, "Sekunde".
    EXPECT_EQ(run.out, "Warte f\x81r max. 1 Sekunde...\r\n");
    EXPECT_EQ(run.err, "Fehler: Angegebenes/n Programm/Prozess nicht gefunden.\r\n");
    EXPECT_EQ(run.exitCode, 255);
}

}  // namespace
