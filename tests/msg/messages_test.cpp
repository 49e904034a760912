// msg_init's choice of catalogue, msg_get, and msg_print's output routing.
#include <gtest/gtest.h>

#include <strings.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "fake_system.h"
#include "msg/message_state.h"
#include "msg/messages.h"
#include "msg/test_reset.h"
#include "output_capture.h"

namespace {

// Drives msg_init, msg_get and msg_print against a fake system whose language letter the case
// picks. The catalogue is chosen once by msg_init, from the environment variable named in the
// setup or else from the system, and is kept in a process-wide state that later calls read. For
// that reason the fixture clears both the state and the variables around a case, and a case sets
// its variable before it calls msg_init. Message 0, the answer letters, tells which language was
// really loaded, and captured output shows where printing went.
const MessageSetup program_setup = {"taskh", "TASKHERD_LANGUAGE"};

// Each case starts uninitialised, on a system whose own language is `letter`.
class Messages : public testing::Test {
protected:
    // Both spellings are cleared because msg_init also accepts the lower-case one; a value
    // inherited from the caller's shell would otherwise decide the language.
    void SetUp() override {
        msg_reset_state();
        for (const char* name : {"TASKHERD_LANGUAGE", "taskherd_language"}) unsetenv(name);
        install_system('0');
    }
    // Environment and message state belong to the process, not to the fixture object, so they
    // would leak into the next case.
    void TearDown() override {
        for (const char* name : {"TASKHERD_LANGUAGE", "taskherd_language"}) unsetenv(name);
        msg_reset_state();
    }
    // May be called again within a case to replace the letter, as long as msg_init has not run
    // yet. In these tests 'G' leads to German and '0' to English. The answers of the system's own
    // message file stay English either way.
    void install_system(char letter) {
        scope_.system().sysLevel['C'] = sys_level_file(letter);
        set_system_answers(scope_.system(), "Y N A R I");
    }
    // Message 0 of the chosen catalogue: tells German from English.
    static std::string answers() {
        char buffer[32];
        // EXPECT and not ASSERT, since ASSERT returns without a value and so cannot be used in a
        // function that returns a string.
        EXPECT_EQ(msg_get(MSG_ANSWER_LETTERS, buffer, sizeof buffer), NO_ERROR);
        return buffer;
    }
    FakeSystemScope scope_;
};

// An unset value differs from an empty one: nullopt leaves the variable out of the environment, ""
// sets it to nothing.
struct LanguageCase {
    const char* variable;
    std::optional<std::string> value;
    char systemLetter;
    const char* fileName;
};

void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.variable << "=" << (c.value ? testing::PrintToString(*c.value) : "(unset)")
        << ", system letter " << c.systemLetter;
}

// Messages already brings testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class MsgInitLanguage : public Messages, public testing::WithParamInterface<LanguageCase> {};

TEST_P(MsgInitLanguage, ChoosesTheCatalogue) {
    const LanguageCase& c = GetParam();
    // Replaces the '0' that SetUp installed, before msg_init reads it.
    install_system(c.systemLetter);
    if (c.value) setenv(c.variable, c.value->c_str(), 1);
    ASSERT_EQ(msg_init(&program_setup), NO_ERROR);
    EXPECT_STREQ(message_state().fileName, c.fileName);
    // The file name keeps the case of the variable's value, as in "taskhDEU.msg", so the German
    // one is recognised without regard to case.
    std::string expected = strcasecmp(c.fileName, "taskhdeu.msg") == 0 ? "J N A W I" : "Y N A R I";
    EXPECT_EQ(answers(), expected);
}

// White space around the value is dropped, and what remains must be three letters: "  deu  "
// counts as "deu", but "de", "deutsch" and "d eu" are passed over and the system letter decides.
// "fra" has the right form, so it overrides a German system and then ends at English for want of a
// catalogue.
INSTANTIATE_TEST_SUITE_P(
    Variable, MsgInitLanguage,
    testing::Values(LanguageCase{"TASKHERD_LANGUAGE", "deu", '0', "taskhdeu.msg"},
                    LanguageCase{"TASKHERD_LANGUAGE", "  deu  ", '0', "taskhdeu.msg"},
                    LanguageCase{"TASKHERD_LANGUAGE", "deu\t", '0', "taskhdeu.msg"},
                    LanguageCase{"TASKHERD_LANGUAGE", "\r\ndeu\n", '0', "taskhdeu.msg"},
                    LanguageCase{"TASKHERD_LANGUAGE", "DEU", '0', "taskhDEU.msg"},
                    LanguageCase{"taskherd_language", "deu", '0', "taskhdeu.msg"},
                    LanguageCase{"TASKHERD_LANGUAGE", "eng", 'G', "taskheng.msg"},
                    // Ignored values: the system decides.
                    LanguageCase{"TASKHERD_LANGUAGE", "de", '0', "taskheng.msg"},
                    LanguageCase{"TASKHERD_LANGUAGE", "de", 'G', "taskhdeu.msg"},
                    LanguageCase{"TASKHERD_LANGUAGE", "deutsch", 'G', "taskhdeu.msg"},
                    LanguageCase{"TASKHERD_LANGUAGE", "deutsch", '0', "taskheng.msg"},
                    LanguageCase{"TASKHERD_LANGUAGE", "d eu", 'G', "taskhdeu.msg"},
                    LanguageCase{"TASKHERD_LANGUAGE", "", 'G', "taskhdeu.msg"},
                    LanguageCase{"TASKHERD_LANGUAGE", std::nullopt, 'G', "taskhdeu.msg"},
                    // No catalogue for the language: English.
                    LanguageCase{"TASKHERD_LANGUAGE", "fra", 'G', "taskheng.msg"},
                    LanguageCase{"TASKHERD_LANGUAGE", std::nullopt, 'F', "taskheng.msg"}));

TEST_F(Messages, WithoutVariableNameTheSystemDecides) {
    install_system('G');
    setenv("TASKHERD_LANGUAGE", "eng", 1);
    // A null variable name is allowed, unlike a null prefix: the "eng" in the environment is not
    // looked at and the German system wins.
    MessageSetup setup = {"taskh", nullptr};
    ASSERT_EQ(msg_init(&setup), NO_ERROR);
    EXPECT_EQ(answers(), "J N A W I");
}

TEST_F(Messages, MissingSetupOrPrefixIsRefused) {
    EXPECT_EQ(msg_init(nullptr), ERROR_INVALID_PARAMETER);
    MessageSetup noPrefix = {nullptr, "TASKHERD_LANGUAGE"};
    EXPECT_EQ(msg_init(&noPrefix), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(message_state().initialised);
    APIRET rc = 0;
    // Captured to keep the complaint about the missing initialisation out of the test's own
    // output; only the return code matters here.
    capture_output([&] { rc = msg_print(MSG_LIST_HEADING, 0); });
    EXPECT_EQ(rc, 1u);
}

TEST_F(Messages, NoReadableCatalogueFailsWithTheFacilitysCode) {
    // Neither a bound catalogue nor a file of the fake system starts with this prefix, so the
    // English fallback fails as well.
    MessageSetup setup = {"nope", nullptr};
    EXPECT_EQ(msg_init(&setup), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(message_state().initialised);
}

TEST_F(Messages, SecondInitChangesNothing) {
    setenv("TASKHERD_LANGUAGE", "deu", 1);
    ASSERT_EQ(msg_init(&program_setup), NO_ERROR);
    MessageSetup other = {"other", nullptr};
    setenv("TASKHERD_LANGUAGE", "eng", 1);
    EXPECT_EQ(msg_init(&other), NO_ERROR);
    // Once initialised, msg_init answers NO_ERROR even for a null setup, which a first call
    // refuses with ERROR_INVALID_PARAMETER.
    EXPECT_EQ(msg_init(nullptr), NO_ERROR);
    EXPECT_STREQ(message_state().fileName, "taskhdeu.msg");
    EXPECT_EQ(answers(), "J N A W I");
}

TEST_F(Messages, GetStripsTheFinalLineEnd) {
    ASSERT_EQ(msg_init(&program_setup), NO_ERROR);
    char names[254];
    EXPECT_EQ(msg_get(MSG_SESSION_TYPES, names, sizeof names), NO_ERROR);
    EXPECT_STREQ(names, "default;OS/2 FS;OS/2 win;PM;DOS FS;5;6;DOS win");
    char help[2048];
    EXPECT_EQ(msg_get(MSG_HELP_SYNTAX, help, sizeof help), NO_ERROR);
    EXPECT_TRUE(std::string(help).ends_with("identifiers\r\n")) << "only one CR LF goes";
    // msg_get fills in no inserts, so the placeholders are still in the text.
    EXPECT_NE(std::string(help).find("%1"), std::string::npos);
}

TEST_F(Messages, GetPassesFailuresOn) {
    ASSERT_EQ(msg_init(&program_setup), NO_ERROR);
    char buffer[8];
    EXPECT_EQ(msg_get(MSG_SESSION_TYPES, nullptr, 8), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(msg_get(MSG_SESSION_TYPES, buffer, 0), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(msg_get(99, buffer, sizeof buffer), ERROR_MR_MID_NOT_FOUND);
    // A failed lookup still leaves a terminated, empty string in the buffer.
    EXPECT_STREQ(buffer, "");
    // A cut text fills the whole buffer and nothing beyond it.
    auto* exact = new char[5];
    // The block is exactly as long as the size passed, so that a memory checker can notice a write
    // to a sixth byte.
    EXPECT_EQ(msg_get(MSG_FORCE_KILL, exact, 5), ERROR_MR_MSG_TOO_LONG);
    // The cut text has no terminating NUL, so the string must be built with an explicit length.
    EXPECT_EQ(std::string(exact, 5), "force");
    delete[] exact;
}

TEST_F(Messages, PrintBeforeInitReportsOnStandardOutput) {
    APIRET rc = 0;
    CapturedOutput output =
        capture_output([&] { rc = msg_print(MSG_NO_PROCESS_LIST, 42, "ignored"); });
    // The answer is 1 and not the 42 passed in, and the text goes to standard output although a
    // code other than 0 would normally send it to standard error.
    EXPECT_EQ(rc, 1u);
    EXPECT_EQ(output.out, "internal error: message system not initialized.\n");
    EXPECT_EQ(output.err, "");
}

// The code does two jobs: 0 sends the text to standard output, another value to standard error,
// and msg_print_inserts returns it unchanged.
struct PrintCase {
    ULONG number;
    APIRET code;
    std::vector<const char*> inserts;
    const char* out;
    const char* err;
};

void PrintTo(const PrintCase& c, std::ostream* os) {
    *os << "message " << c.number << ", code " << c.code << ", " << c.inserts.size() << " inserts";
}

class MsgPrint : public Messages, public testing::WithParamInterface<PrintCase> {};

TEST_P(MsgPrint, RoutesByCode) {
    const PrintCase& c = GetParam();
    ASSERT_EQ(msg_init(&program_setup), NO_ERROR);
    APIRET rc = 0;
    CapturedOutput output = capture_output([&] {
        rc = msg_print_inserts(c.number, c.code, c.inserts.data(),
                               static_cast<ULONG>(c.inserts.size()));
    });
    // This holds for the unknown message 99 too: nothing is printed and the caller's code comes
    // back, not the lookup's failure.
    EXPECT_EQ(rc, c.code);
    EXPECT_EQ(output.out, c.out);
    EXPECT_EQ(output.err, c.err);
}

// With code 0 the final CR LF is taken off, so message 11, stored as "ok\r\n", prints as "ok".
// Inserts beyond the placeholders are dropped, as "extra" is for message 19.
INSTANTIATE_TEST_SUITE_P(
    Table, MsgPrint,
    testing::Values(
        PrintCase{6,
                  0,
                  {},
                  "\r\nActive programs: (Help with /? and /?"
                  "?)\r\n",
                  ""},
        PrintCase{13, 42, {}, "", "error: cannot retrieve process status list.\r\n"},
        PrintCase{9, 0, {"5"}, "Waiting for max. 5 seconds...\r\n", ""},
        PrintCase{9, 0, {"3600"}, "Waiting for max. 3600 seconds...\r\n", ""},
        PrintCase{11, 0, {}, "ok", ""},
        PrintCase{19, 87, {"/FOO", "extra"}, "", "error: Invalid parameter /FOO\r\n"},
        // An insert holding a placeholder is printed as it is.
        PrintCase{14, 87, {"a%1b%2"}, "", "error: regular expression not valid: a%1b%2\r\n"},
        // Fewer inserts than placeholders: the rest stay as stored.
        PrintCase{3,
                  0,
                  {"TITLE"},
                  "\r\nTITLE\r\n\r\nSyntax: %2 [action] [programid]\r\n        %2 /?|/??\r\n\r\n"
                  "  /? - help for actions, /?? - help for program identifiers\r\n",
                  ""},
        PrintCase{21, 87, {}, "", "error: Value %1 not numeric\r\n"}, PrintCase{99, 0, {}, "", ""},
        PrintCase{99, 5, {}, "", ""}));

TEST_F(Messages, PrintFillsBothInsertsOfTheHelpHead) {
    ASSERT_EQ(msg_init(&program_setup), NO_ERROR);
    CapturedOutput output =
        capture_output([] { msg_print(MSG_HELP_SYNTAX, 0, "TASKHERD V1.07 - test", "TASKHERD"); });
    EXPECT_EQ(output.out,
              "\r\nTASKHERD V1.07 - test\r\n\r\nSyntax: TASKHERD [action] [programid]\r\n"
              "        TASKHERD /?|/??\r\n\r\n"
              "  /? - help for actions, /?? - help for program identifiers\r\n");
}

TEST_F(Messages, PrintIgnoresInsertsOfATextWithoutPlaceholders) {
    ASSERT_EQ(msg_init(&program_setup), NO_ERROR);
    char stored[2048];
    ASSERT_EQ(msg_get(MSG_HELP_ACTIONS, stored, sizeof stored), NO_ERROR);
    CapturedOutput output = capture_output([] { msg_print(MSG_HELP_ACTIONS, 0, "TASKHERD"); });
    // Printing with code 0 and msg_get both take off one line end, so the two texts can be
    // compared directly. The CR LF checked below is a further one that belongs to the stored text.
    EXPECT_EQ(output.out, stored);
    EXPECT_TRUE(output.out.ends_with("invisible programs \r\n"));
}

TEST_F(Messages, PrintWritesAtMost2047Characters) {
    ASSERT_EQ(msg_init(&program_setup), NO_ERROR);
    // Longer than the whole limit, so the text is cut inside the insert whatever the length of the
    // words before it.
    std::string pattern(3000, 'x');
    CapturedOutput error = capture_output([&] { msg_print(MSG_BAD_PATTERN, 87, pattern.c_str()); });
    ASSERT_EQ(error.err.size(), 2047u);
    EXPECT_TRUE(error.err.starts_with("error: regular expression not valid: xxx"));
    CapturedOutput info = capture_output([&] { msg_print(MSG_WAITING, 0, pattern.c_str()); });
    // The text is cut at 2047 here too, but with code 0 two more characters go from its end: 2047
    // - 2 = 2045.
    EXPECT_EQ(info.out.size(), 2045u);
}

TEST_F(Messages, PrintSpeaksTheChosenLanguage) {
    // Has to come before msg_init, which reads the variable; msg_print uses the catalogue already
    // chosen.
    setenv("TASKHERD_LANGUAGE", "deu", 1);
    ASSERT_EQ(msg_init(&program_setup), NO_ERROR);
    CapturedOutput output = capture_output([] { msg_print(MSG_KILL_FAILED, 0); });
    EXPECT_EQ(output.out, "Fehler");
}

}  // namespace
