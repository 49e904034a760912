// Running the driver in this process, on the simulated backend behind the
// platform's seam.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "main/driver.h"
#include "platform/backend.h"
#include "platform/sim/sim_testing.h"
#include "tool_run.h"

namespace {

// A PM copy would be this test program: a case that needs one is not for
// this harness.
bool copyAsked = false;
APIRET refuse_copy(PSTARTDATA, PULONG, PPID) {
    copyAsked = true;
    return ERROR_SMG_START_FAILED;
}

// The simulated backend but for its session start; made on first use, as
// the table it copies is another file's.
const PlatformBackend* without_copies() {
    static const PlatformBackend backend = [] {
        PlatformBackend b = sim_backend;
        b.startSession = refuse_copy;
        return b;
    }();
    return &backend;
}

}  // namespace

ToolRun run_in_process(const nlohmann::json& system, const std::vector<std::string>& args) {
    char dir[] = "/tmp/taskherd-inproc-XXXXXX";
    if (mkdtemp(dir) == nullptr) throw std::runtime_error("mkdtemp failed");
    ToolRun run;
    run.path = std::string(dir) + "/system.json";
    std::ofstream(run.path) << system.dump(2);
    // What the binary's runs get from their environment.
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    unsetenv("TASKHERD_SIM_SELF");
    setenv("LANG", "C", 1);
    setenv("TASKHERD_LANGUAGE", "eng", 1);
    setenv("TASKHERD_SYSTEM", run.path.c_str(), 1);

    std::vector<std::string> texts = {"taskherd"};
    texts.insert(texts.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(texts.size());

    sim_reset();
    copyAsked = false;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    if (platform_start(argc, argv.data()) == 0) {
        platform_set_backend(without_copies());
        // The shell keeps only the low 8 bits, as of the binary's code.
        run.exitCode = static_cast<int>(run_command(argc, argv.data()) & 0xFF);
        platform_finish();
        platform_set_backend(nullptr);
    } else {
        run.exitCode = 1;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    run.out = testing::internal::GetCapturedStdout();
    run.err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(copyAsked) << "the driver in process asked for a PM copy";
    copyAsked = false;
    sim_reset();
    unsetenv("TASKHERD_SYSTEM");

    std::ifstream in(run.path);
    std::stringstream text;
    text << in.rdbuf();
    run.state = nlohmann::json::parse(text.str(), nullptr, false);
    std::filesystem::remove_all(dir);
    return run;
}
