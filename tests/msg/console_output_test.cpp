// DosWrite: CP850 turned into UTF-8 under a UTF-8 locale, bytes unchanged
// otherwise, and handles other than standard output and error refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "output_capture.h"
#include "platform/os2.h"

namespace {

// Runs the probe under the locale `lcAll` and returns its output and report.
std::string run_probe(const char* lcAll, const char* mode = "text") {
    std::string command =
        std::string("env -i LC_ALL=") + lcAll + " " + CONSOLE_WRITE_PROBE + " " + mode + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "popen failed";
    std::string output;
    char chunk[256];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
    pclose(pipe);
    return output;
}

TEST(ConsoleOutput, ConvertsCp850ToUtf8UnderAUtf8Locale) {
    // ä ö ü Ä Ö Ü ß é, a box-drawing line and the no-break space.
    EXPECT_EQ(run_probe("C.UTF-8"),
              "A\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F\xC3\xA9"
              "\xE2\x94\x80\xC2\xA0\r\n|0 13");
}

TEST(ConsoleOutput, WritesBytesUnchangedOtherwise) {
    EXPECT_EQ(run_probe("C"), "A\x84\x94\x81\x8E\x99\x9A\xE1\x82\xC4\xFF\r\n|0 13");
}

TEST(ConsoleOutput, CountsTheSourceBytesOfAStoppedWrite) {
    // 4096 bytes take 1365 three-byte characters and a part of the next.
    EXPECT_EQ(run_probe("C.UTF-8", "full"), "|29 1365");
    EXPECT_EQ(run_probe("C", "full"), "|0 3000");
}

TEST(ConsoleOutput, RefusesOtherHandlesAndBadBuffers) {
    for (HFILE handle : {HFILE{0}, HFILE{3}, HFILE{0xFFFFFFFF}}) {
        ULONG actual = 99;
        EXPECT_EQ(DosWrite(handle, "x", 1, &actual), ERROR_INVALID_HANDLE) << handle;
        EXPECT_EQ(actual, 0u);
    }
    EXPECT_EQ(DosWrite(HF_STDOUT, nullptr, 1, nullptr), ERROR_INVALID_PARAMETER);
}

TEST(ConsoleOutput, ReportsAFailedWrite) {
    std::fflush(stdout);
    int saved = dup(1);
    close(1);
    ULONG actual = 99;
    APIRET rc = DosWrite(HF_STDOUT, "lost", 4, &actual);
    dup2(saved, 1);
    close(saved);
    EXPECT_EQ(rc, ERROR_INVALID_HANDLE);
    EXPECT_EQ(actual, 0u);
}

TEST(ConsoleOutput, WritesEveryByteToItsHandle) {
    ULONG outCount = 0;
    ULONG errCount = 0;
    CapturedOutput output = capture_output([&] {
        DosWrite(HF_STDOUT, "out\r\n", 5, &outCount);
        DosWrite(HF_STDERR, "err", 3, &errCount);
        DosWrite(HF_STDERR, "", 0, nullptr);
    });
    EXPECT_EQ(output.out, "out\r\n");
    EXPECT_EQ(output.err, "err");
    EXPECT_EQ(outCount, 5u);
    EXPECT_EQ(errCount, 3u);
}

TEST(ConsoleOutput, KeepsTheOrderOfBufferedStandardOutput) {
    CapturedOutput output = capture_output([] {
        std::printf("row ");
        DosWrite(HF_STDOUT, "message", 7, nullptr);
        std::printf(" next");
    });
    EXPECT_EQ(output.out, "row message next");
}

}  // namespace
