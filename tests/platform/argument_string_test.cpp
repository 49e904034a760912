// The argument string a PM copy receives: every argument vector, split back,
// is the one that was joined.
#include "platform/common/argument_string.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::string> round_trip(const std::vector<std::string>& args) {
    std::vector<std::string> argv0 = {"taskherd"};
    argv0.insert(argv0.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv0) argv.push_back(a.data());
    return split_arguments(join_arguments(static_cast<int>(argv.size()), argv.data()));
}

TEST(ArgumentString, BackslashesBeforeQuotesSurvive) {
    struct Case {
        std::vector<std::string> args;
        std::string joined;
    };
    const Case cases[] = {
        {{"/M", "Tree - C:\\"}, "/M \"Tree - C:\\\\\""},
        {{"a\\\"b c"}, "\"a\\\\\\\"b c\""},
        {{"C:\\OS2\\CMD.EXE"}, "C:\\OS2\\CMD.EXE"},
        {{"x\\\\ y"}, "\"x\\\\ y\""},
        {{"", "\\"}, "\"\" \\"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv0 = {"taskherd"};
        argv0.insert(argv0.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (std::string& a : argv0) argv.push_back(a.data());
        EXPECT_EQ(join_arguments(static_cast<int>(argv.size()), argv.data()), c.joined);
        EXPECT_EQ(round_trip(c.args), c.args) << c.joined;
    }
}

// Random vectors over the bytes that matter (blank, tab, quote, backslash)
// and a few others, NUL excluded as argv cannot hold it.
TEST(ArgumentString, EveryRandomVectorRoundTrips) {
    std::mt19937 random(19);
    const std::string alphabet = " \t\"\\\\\\a/:\xE9\n";
    for (int round = 0; round < 20000; ++round) {
        std::vector<std::string> args(random() % 5);
        for (std::string& a : args) {
            std::size_t length = random() % 8;
            for (std::size_t i = 0; i < length; ++i) a += alphabet[random() % alphabet.size()];
        }
        ASSERT_EQ(round_trip(args), args);
    }
}

}  // namespace
