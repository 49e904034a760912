// End to end: inserts that the user typed come out as typed, in both
// languages, while the catalogue's CP850 texts are converted for a UTF-8
// terminal, whose locale may be named without being installed.
#include <gtest/gtest.h>

#include "tool_run.h"

namespace {

struct TypedCase {
    const char* name;
    std::map<std::string, std::string> env;
    std::vector<std::string> args;
    std::string err;
};

class TypedInsert : public testing::TestWithParam<TypedCase> {};

TEST_P(TypedInsert, ComesOutAsTyped) {
    const TypedCase& c = GetParam();
    ToolRun run = run_tool(base_system(), c.args, c.env);
    EXPECT_EQ(run.exitCode, 87);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
}

const std::map<std::string, std::string> kEnglishUtf8 = {{"LANG", "C.UTF-8"}};
const std::map<std::string, std::string> kGermanUtf8 = {{"LANG", "C.UTF-8"},
                                                        {"TASKHERD_LANGUAGE", "deu"}};

INSTANTIATE_TEST_SUITE_P(
    Locales, TypedInsert,
    testing::Values(
        TypedCase{
            "EnglishUtf8", kEnglishUtf8, {"a", "Grüße"}, "error: Invalid parameter Grüße\r\n"},
        TypedCase{
            "GermanUtf8", kGermanUtf8, {"a", "Grüße"}, "Fehler: Ungültiger Parameter Grüße\r\n"},
        // Letters code page 850 lacks and bytes that are not UTF-8 at all.
        TypedCase{"OutsideCp850",
                  kGermanUtf8,
                  {"a", "€ 日本 \xFF"},
                  "Fehler: Ungültiger Parameter € 日本 \xFF\r\n"},
        TypedCase{
            "UpperCasedOption", kGermanUtf8, {"/grüße"}, "Fehler: Ungültiger Parameter /GRüßE\r\n"},
        TypedCase{
            "Pattern", kGermanUtf8, {"/X:ä["}, "Fehler: Regulärer Ausdruck ist ungültig: ä[\r\n"},
        // Not installed here: the name still says UTF-8.
        TypedCase{"LocaleNotInstalled",
                  {{"LANG", "xx_YY.UTF-8"}, {"TASKHERD_LANGUAGE", "deu"}},
                  {"a", "Grüße"},
                  "Fehler: Ungültiger Parameter Grüße\r\n"},
        TypedCase{"LcAllNotInstalled",
                  {{"LC_ALL", "xx_YY.utf8"}, {"TASKHERD_LANGUAGE", "deu"}},
                  {"a", "Grüße"},
                  "Fehler: Ungültiger Parameter Grüße\r\n"},
        // LC_ALL names the locale before LANG does; C speaks no UTF-8, so
        // the catalogue's bytes go out as stored, and so do the inserts.
        TypedCase{"LcAllBeforeLang",
                  {{"LC_ALL", "C"}, {"LANG", "xx_YY.UTF-8"}, {"TASKHERD_LANGUAGE", "deu"}},
                  {"a", "Grüße"},
                  "Fehler: Ung\x81ltiger Parameter Grüße\r\n"},
        TypedCase{"OtherCharacterSetNotInstalled",
                  {{"LANG", "xx_YY.ISO-8859-1"}, {"TASKHERD_LANGUAGE", "deu"}},
                  {"a",
                   "Gr\xFC\xDF"
                   "e"},
                  "Fehler: Ung\x81ltiger Parameter Gr\xFC\xDF"
                  "e\r\n"}),
    [](const testing::TestParamInfo<TypedCase>& info) { return info.param.name; });

}  // namespace
