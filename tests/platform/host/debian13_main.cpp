// The main of the tests of today's desktops: built and listed here, run
// inside the Debian 13 test root (scripts/debian13-root.sh makes it, or finds
// it cached) through scripts/debian13-run.sh, which shows the source and
// build trees there at their own paths. Where no root can be had, the tests
// are skipped (exit code 77); in CI (CI set) they fail.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The root's directory from debian13-root.sh; "" when it has none.
std::string debian13_root() {
    std::string command = std::string(TASKHERD_SOURCE_DIR) + "/scripts/debian13-root.sh";
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) return "";
    std::string root;
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), out) != nullptr) root += buffer.data();
    if (pclose(out) != 0) return "";
    while (!root.empty() && root.back() == '\n') root.pop_back();
    return root;
}

bool listing(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("TASKHERD_IN_ROOT") == nullptr && !listing(argc, argv)) {
        std::string root = debian13_root();
        if (root.empty()) {
            std::fprintf(stderr, "no Debian 13 test root (scripts/debian13-root.sh)\n");
            return std::getenv("CI") != nullptr ? 1 : 77;
        }
        setenv("TASKHERD_TEST_ROOT", root.c_str(), 1);
        std::vector<std::string> all = {std::string(TASKHERD_SOURCE_DIR) +
                                            "/scripts/debian13-run.sh",
                                        TASKHERD_SOURCE_DIR, TASKHERD_BUILD_DIR, "--"};
        std::array<char, 4096> self{};
        ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
        if (n <= 0) return 1;
        all.emplace_back(self.data(), static_cast<std::size_t>(n));
        for (int i = 1; i < argc; ++i) all.emplace_back(argv[i]);
        std::vector<char*> args;
        for (std::string& a : all) args.push_back(a.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        std::perror("debian13-run.sh");
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
