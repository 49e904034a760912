// The tool on the Linux host's real processes, without a display: lookups by
// executable and /Kill /All act on processes this test started, and only on
// those.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tool_run.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const std::map<std::string, std::string> kOnTheHost = {{"TASKHERD_SYSTEM", ""}, {"DISPLAY", ""}};

// A sleep started by the test; killed and reaped when the test ends.
struct Sleeper {
    pid_t pid = -1;
    bool reaped = false;
    explicit Sleeper(const std::string& program, bool blockTerm = false) {
        std::string seconds = "30";
        char* argv[] = {const_cast<char*>(program.c_str()), seconds.data(), nullptr};
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t mask;
        sigemptyset(&mask);
        if (blockTerm) sigaddset(&mask, SIGTERM);
        posix_spawnattr_setsigmask(&attr, &mask);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
        if (posix_spawn(&pid, program.c_str(), nullptr, &attr, argv, environ) != 0) pid = -1;
        posix_spawnattr_destroy(&attr);
    }
    ~Sleeper() {
        if (pid <= 0 || reaped) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // The signal that ended it (0 when it exited), or -1 while it runs on.
    int ended_by(std::chrono::milliseconds deadline = std::chrono::seconds(3)) {
        auto end = std::chrono::steady_clock::now() + deadline;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) != pid) {
            if (std::chrono::steady_clock::now() >= end) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        reaped = true;
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
};

// A copy of sleep under a name no other process has.
class UniqueSleep : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/taskherd-host-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        name_ = "thsleep" + std::to_string(getpid());
        fs::copy_file("/usr/bin/sleep", dir_ / name_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string program() const { return (dir_ / name_).string(); }
    std::string exe_option() const { return "/E:" + name_; }

    fs::path dir_;
    std::string name_;
};

constexpr const char* kNoPm = "error: Presentation Manager  not available\r\n";

TEST_F(UniqueSleep, QueryFindsTheRunningExecutable) {
    {
        Sleeper copy(program());
        Sleeper sleep("/usr/bin/sleep");
        ASSERT_GT(copy.pid, 0);
        // Found; only the window list then needs the display.
        ToolRun run = run_tool(json::object(), {"/Q", exe_option()}, kOnTheHost);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, kNoPm);
        run = run_tool(json::object(), {"/Q", "/E:sleep"}, kOnTheHost);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, kNoPm);
    }
    ToolRun run = run_tool(json::object(), {"/Q", exe_option()}, kOnTheHost);
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(run.out + run.err, "");
}

TEST_F(UniqueSleep, KillAllEndsEveryInstanceAndNothingElse) {
    Sleeper a(program());
    Sleeper b(program());
    Sleeper c(program());
    Sleeper other("/usr/bin/sleep");
    ToolRun run = run_tool(json::object(), {"/K", "/A", exe_option()}, kOnTheHost);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(a.ended_by(), SIGTERM);
    EXPECT_EQ(b.ended_by(), SIGTERM);
    EXPECT_EQ(c.ended_by(), SIGTERM);
    EXPECT_EQ(other.ended_by(std::chrono::milliseconds(100)), -1);
}

TEST_F(UniqueSleep, SecondKillOfAProcessThatHoldsSigtermIsForced) {
    Sleeper stubborn(program(), true);
    ToolRun run = run_tool(json::object(), {"/K", exe_option()}, kOnTheHost);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(stubborn.ended_by(std::chrono::milliseconds(100)), -1);
    run = run_tool(json::object(), {"/K", exe_option()}, kOnTheHost);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("force kill"), std::string::npos) << run.out;
    EXPECT_EQ(stubborn.ended_by(), SIGKILL);
}

TEST(HostProcess, LanguageFollowsTheLocale) {
    ToolRun run = run_tool(json::object(), {"/L"},
                           {{"TASKHERD_SYSTEM", ""}, {"DISPLAY", ""}, {"TASKHERD_LANGUAGE", ""},
                            {"LANG", "de_DE.UTF-8"}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("Fehler: Presentation Manager nicht verf", 0), 0U) << run.err;
}

}  // namespace
