// msgbind's reading of catalogue sources: the conversion to CP850 with CR LF
// line ends, and the faults that must fail the build.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "catalogue_source.h"
#include "message_names.h"

namespace {

const std::string header = "catalogue TEST.MSG\ncomponent PSV\n";

TEST(MsgbindSource, ConvertsTextToCp850WithCrLf) {
    // Everything after the bar is text, blanks, backslashes and quotes included, and a lone bar
    // makes an empty line. Comment lines drop out even between two text lines of one message, and
    // a CR LF in the source does not double the CR.
    std::string source = header +
                         "# comment\n\n@0 I\n|  lead and trail  \n|\n|\xC3\xA4\xC3\xB6\xC3\xBC"
                         "\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F\xC3\xA9\n"
                         "# between lines\n|a|b\\c\"d\"\n@1 E\r\n|crlf source\r\n";
    SourceCatalogue catalogue;
    std::string error;
    ASSERT_TRUE(parse_catalogue_source("t.txt", source, &catalogue, &error)) << error;
    EXPECT_EQ(catalogue.fileName, "TEST.MSG");
    EXPECT_EQ(catalogue.component, "PSV");
    ASSERT_EQ(catalogue.messages.size(), 2u);
    EXPECT_EQ(catalogue.messages[0].type, 'I');
    // The eight UTF-8 pairs become one CP850 byte apiece, in order: C3 A4 turns into 84, C3 B6
    // into 94, and so on to C3 A9, which turns into 82.
    EXPECT_EQ(catalogue.messages[0].text,
              "  lead and trail  \r\n\r\n\x84\x94\x81\x8E\x99\x9A\xE1\x82\r\na|b\\c\"d\"\r\n");
    EXPECT_EQ(catalogue.messages[1].type, 'E');
    EXPECT_EQ(catalogue.messages[1].text, "crlf source\r\n");
}

struct FaultCase {
    std::string source;
    const char* error;
};

// Names a failing case by its expected error, since the sources have several lines and raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.error; }

class MsgbindFault : public testing::TestWithParam<FaultCase> {};

TEST_P(MsgbindFault, IsReportedWithItsLine) {
    SourceCatalogue catalogue;
    std::string error;
    EXPECT_FALSE(parse_catalogue_source("t.txt", GetParam().source, &catalogue, &error));
    EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MsgbindFault,
    testing::Values(
        FaultCase{header + "@0 I\n|5 \xE2\x82\xAC\n",
                  "t.txt:4: character U+20AC cannot be mapped to code page 850"},
        FaultCase{header + "@0 I\n|\xC3\n", "t.txt:4: not valid UTF-8 at byte 1"},
        FaultCase{header + "@0 I\n|ab\xC0\xAF\n", "t.txt:4: not valid UTF-8 at byte 3"},
        FaultCase{header + "@0 I\n|\xED\xA0\x80\n", "t.txt:4: not valid UTF-8 at byte 1"},
        FaultCase{header + "@0 I\n|a\n@2 I\n|b\n", "t.txt:5: message 2 where 1 is due"},
        FaultCase{header + "@0 X\n|a\n", "t.txt:3: type letter must be I or E"},
        FaultCase{header + "@ I\n|a\n", "t.txt:3: \"@\" needs a message number"},
        FaultCase{header + "@0 I\n@1 I\n|a\n", "t.txt:4: message 0 has no text"},
        FaultCase{header + "@0 I\n", "t.txt:3: last message has no text"},
        FaultCase{header + "|a\n", "t.txt:3: text line before the first message"},
        FaultCase{header + "@0 I\ntext without bar\n", "t.txt:4: unknown line"},
        FaultCase{"component PSV\n@0 I\n|a\n", "t.txt:3: no catalogue line"},
        FaultCase{header + "catalogue OTHER.MSG\n", "t.txt:3: second catalogue line"},
        FaultCase{header, "t.txt:2: no messages"},
        FaultCase{header + "@0 IN\n|a\n", "t.txt:3: type letter must be I or E"},
        FaultCase{header + "@0 I not_found\n|a\n",
                  "t.txt:3: message name \"not_found\" is not capital letters, digits and _"},
        FaultCase{header + "@0 I \n|a\n",
                  "t.txt:3: message name \"\" is not capital letters, digits and _"},
        FaultCase{header + "@0 I GONE\n|a\n@1 E GONE\n|b\n",
                  "t.txt:5: message name GONE is taken by message 0"}));

// For sources that are meant to parse; a failure is recorded with its error, and the test goes on
// with whatever catalogue came out.
SourceCatalogue parsed(const std::string& source) {
    SourceCatalogue catalogue;
    std::string error;
    EXPECT_TRUE(parse_catalogue_source("t.txt", source, &catalogue, &error)) << error;
    return catalogue;
}

TEST(MsgbindNames, AreOneConstantPerNamedMessageFromEveryCatalogue) {
    // The second catalogue names what the first leaves unnamed.
    SourceCatalogue first = parsed(header + "@0 I ANSWERS\n|a\n@1 I\n|b\n@2 E NOT_FOUND\n|c\n");
    SourceCatalogue second = parsed("catalogue B.MSG\ncomponent PSV\n@0 I\n|a\n@1 I HELP\n|b\n");
    std::string names;
    std::string error;
    ASSERT_TRUE(emit_message_names({first, second}, &names, &error)) << error;
    // Searching for the three lines as one block also proves that they are in order of number,
    // with nothing between them and no constant repeated for message 0 or 1.
    EXPECT_NE(names.find("\ninline constexpr ULONG MSG_ANSWERS = 0;\n"
                         "inline constexpr ULONG MSG_HELP = 1;\n"
                         "inline constexpr ULONG MSG_NOT_FOUND = 2;\n"),
              std::string::npos)
        << names;
}

TEST(MsgbindNames, MustAgreeBetweenCatalogues) {
    SourceCatalogue first = parsed(header + "@0 I ANSWERS\n|a\n@1 I HELP\n|b\n");
    SourceCatalogue renamed = parsed(
        "catalogue B.MSG\ncomponent PSV\n@0 I ANSWERS\n|a\n"
        "@1 I SYNTAX\n|b\n");
    // Message 1 is unnamed here, so it does not clash with HELP by number; the clash is that HELP
    // now stands for both 1 and 2.
    SourceCatalogue shifted = parsed(
        "catalogue C.MSG\ncomponent PSV\n@0 I\n|a\n@1 I\n|b\n"
        "@2 I HELP\n|c\n");
    std::string names;
    std::string error;
    EXPECT_FALSE(emit_message_names({first, renamed}, &names, &error));
    EXPECT_EQ(error, "B.MSG: message 1 is SYNTAX here, HELP before");
    EXPECT_FALSE(emit_message_names({first, shifted}, &names, &error));
    EXPECT_EQ(error, "messages 1 and 2 are both HELP");
}

TEST(Msgbind, FailsOnAnUnmappableCharacterAndWritesNothing) {
    std::string output = std::string(SCRATCH) + "/unmappable.cpp";
    // A file left by an earlier run would make the final check fail for no reason.
    std::remove(output.c_str());
    // popen reads only standard output, so the error text is sent there with 2>&1.
    std::string command = std::string(MSGBIND) + " " + output + " " FIXTURES "/unmappable.txt 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string said;
    char chunk[256];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) said.append(chunk, n);
    int status = pclose(pipe);
    // The exit status has a meaning only if the process ended by itself, hence WIFEXITED first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(said, "msgbind: " FIXTURES
                    "/unmappable.txt:6: character U+20AC cannot be mapped to code page 850\n");
    EXPECT_NE(access(output.c_str(), F_OK), 0) << "a partial source was left behind";
}

}  // namespace
