// The tool on the Linux host's real processes, without a display: lookups by
// executable and /Kill /All act on processes this test started, and only on
// those.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tool_run.h"

// POSIX has a program declare this itself; Sleeper hands it to posix_spawn so that the child gets
// this test's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const std::map<std::string, std::string> kOnTheHost = {
    {"TASKHERD_SYSTEM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};

// A sleep started by the test; killed and reaped when the test ends.
struct Sleeper {
    // Stays -1 when nothing was started, and the destructor then has nothing to signal.
    pid_t pid = -1;
    // Set once waitpid has collected the child. From then on the kernel may give the number to
    // another process, so the destructor must not signal it.
    bool reaped = false;
    Sleeper() = default;
    explicit Sleeper(const std::string& program, bool blockTerm = false) {
        std::string seconds = "30";
        char* argv[] = {const_cast<char*>(program.c_str()), seconds.data(), nullptr};
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        // A signal mask survives exec, so a blocked SIGTERM stays pending in the new program
        // instead of ending it. Without blockTerm the mask is set empty, which keeps the child
        // from inheriting signals blocked in the test process.
        sigset_t mask;
        sigemptyset(&mask);
        if (blockTerm) sigaddset(&mask, SIGTERM);
        posix_spawnattr_setsigmask(&attr, &mask);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
        // posix_spawn returns an error number and leaves pid unspecified on failure, hence the
        // reset to -1.
        if (posix_spawn(&pid, program.c_str(), nullptr, &attr, argv, environ) != 0) pid = -1;
        posix_spawnattr_destroy(&attr);
    }
    ~Sleeper() {
        if (pid <= 0 || reaped) return;
        // SIGKILL can be neither blocked nor ignored, so the waitpid after it returns for the
        // stubborn children too.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // The signal that ended it (0 when it exited), or -1 while it runs on.
    int ended_by(std::chrono::milliseconds deadline = std::chrono::seconds(3)) {
        auto end = std::chrono::steady_clock::now() + deadline;
        int status = 0;
        // WNOHANG gives 0 while the child runs, so this polls at 5 ms steps and looks at least
        // once before the deadline counts. A child ended by SIGTERM gives 15; a sleep that ran its
        // full time gives 0.
        while (waitpid(pid, &status, WNOHANG) != pid) {
            if (std::chrono::steady_clock::now() >= end) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        reaped = true;
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
};

// A program started by the test with a given argv and working directory, with
// SIGTERM ignored when asked, and stdin a pipe that stays open; killed and
// reaped when the test ends.
struct Started : Sleeper {
    int gate[2] = {-1, -1};
    Started(const std::string& program, const std::vector<std::string>& argv, const fs::path& cwd,
            bool ignoreTerm = false)
        : Sleeper() {
        if (pipe(gate) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(gate[0], 0);
            if (ignoreTerm) signal(SIGTERM, SIG_IGN);
            if (chdir(cwd.c_str()) != 0) _exit(127);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(program.c_str(), args.data());
            _exit(127);
        }
        close(gate[0]);
    }
    ~Started() { close(gate[1]); }
    bool runs(const std::string& exe) const { return running_exe(pid, exe); }
    // The process has come as far as running `exe` (the link of /proc/PID/exe)
    // with its arguments in place: exec points the link at the new program a
    // moment before it lays out the arguments.
    static bool running_exe(pid_t pid, const std::string& exe) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        std::string proc = "/proc/" + std::to_string(pid);
        while (std::chrono::steady_clock::now() < end) {
            std::error_code ec;
            fs::path link = fs::read_symlink(proc + "/exe", ec);
            char first = 0;
            if (!ec && link.string().starts_with(exe) &&
                std::ifstream(proc + "/cmdline").get(first)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
};

// A copy of sleep under a name no other process has.
class UniqueSleep : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this has to be a writable array.
        char dir[] = "/tmp/taskherd-host-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        name_ = "thsleep" + std::to_string(getpid());
        fs::copy_file("/usr/bin/sleep", dir_ / name_);
    }
    // The test body's Sleeper objects are already destroyed here, so their processes are gone
    // before the directory is.
    void TearDown() override { fs::remove_all(dir_); }
    std::string program() const { return (dir_ / name_).string(); }
    std::string exe_option() const { return "/E:" + name_; }
    // A further copy of `source` in the test's directory.
    std::string copy_as(const std::string& name, const char* source = "/usr/bin/sleep") const {
        // Throws when the target exists, so a name can be used once per test.
        fs::copy_file(source, dir_ / name);
        return (dir_ / name).string();
    }

    fs::path dir_;
    std::string name_;
};

constexpr const char* kNoPm =
    "error: no desktop found; looked for: sway, kwin, gnome, wlroots (WAYLAND_DISPLAY=), "
    "x11 (DISPLAY=).\r\nerror: Presentation Manager  not available\r\n";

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
    // The closing brace above has killed and reaped both sleeps, so the same query now has no
    // match.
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
    // A process that lives on can only be shown by waiting; the short deadline keeps that cheap,
    // and -1 means it is still running.
    EXPECT_EQ(other.ended_by(std::chrono::milliseconds(100)), -1);
}

// A plain kill ends the process or fails: one that holds SIGTERM is killed
// by force after the wait, a stopped one is woken to take it.
TEST_F(UniqueSleep, KillWithoutAllEndsWhatHoldsOrSleepsThroughSigterm) {
    Sleeper stubborn(program(), true);
    ToolRun run = run_tool(json::object(), {"/K", exe_option()}, kOnTheHost);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out + run.err, "force killok");
    EXPECT_EQ(stubborn.ended_by(std::chrono::milliseconds(100)), SIGKILL);
    Sleeper stopped(program());
    ASSERT_GT(stopped.pid, 0);
    ASSERT_TRUE(Started::running_exe(stopped.pid, program()));
    kill(stopped.pid, SIGSTOP);
    run = run_tool(json::object(), {"/K", exe_option()}, kOnTheHost);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(stopped.ended_by(std::chrono::milliseconds(100)), SIGTERM);
}

// The signal goes through a pidfd, which pins the process that was checked,
// so that its pid cannot pass to another between the check and the signal.
TEST_F(UniqueSleep, KillSignalsThroughAPidfd) {
    if (std::system("strace -V >/dev/null 2>&1") != 0) {
        if (std::getenv("CI") != nullptr) FAIL() << "strace is missing";
        GTEST_SKIP() << "strace is missing";
    }
    Sleeper sleeper(program());
    ASSERT_TRUE(Started::running_exe(sleeper.pid, program()));
    fs::path trace = dir_ / "trace.txt";
    // The leak checker of a sanitizer build cannot run under strace.
    std::string command =
        "env -u DISPLAY -u TASKHERD_SYSTEM TASKHERD_LANGUAGE=eng "
        "ASAN_OPTIONS=detect_leaks=0 strace -f -qq "
        "-e trace=kill,tgkill,pidfd_open,pidfd_send_signal -o " +
        trace.string() + " " + TASKHERD_BINARY + " /K " + exe_option();
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(sleeper.ended_by(), SIGTERM);
    std::ifstream in(trace);
    std::stringstream text;
    text << in.rdbuf();
    std::string calls = text.str();
    EXPECT_NE(calls.find("pidfd_open(" + std::to_string(sleeper.pid) + ", 0)"), std::string::npos)
        << calls;
    EXPECT_NE(calls.find("pidfd_send_signal("), std::string::npos) << calls;
    EXPECT_EQ(calls.find(" kill("), std::string::npos) << calls;
}

TEST(HostProcess, LanguageFollowsTheLocale) {
    ToolRun run = run_tool(json::object(), {"/L"},
                           {{"TASKHERD_SYSTEM", ""},
                            {"DISPLAY", ""},
                            {"WAYLAND_DISPLAY", ""},
                            {"TASKHERD_LANGUAGE", ""},
                            {"LANG", "de_DE.UTF-8"}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("Fehler: Keine Arbeitsoberfl", 0), 0U) << run.err;
    EXPECT_NE(run.err.find("\nFehler: Presentation Manager nicht verf"), std::string::npos)
        << run.err;
}

TEST_F(UniqueSleep, ExenameMatchesWholeNamesOnly) {
    Sleeper named(program());
    Sleeper longer(copy_as("x" + name_));
    // For "thsleep4242" this searches "hsleep4242", the tail of both running names, and must find
    // neither.
    ToolRun run = run_tool(json::object(), {"/Q", "/E:" + name_.substr(1)}, kOnTheHost);
    EXPECT_EQ(run.exitCode, 255);
    run = run_tool(json::object(), {"/K", "/A", exe_option()}, kOnTheHost);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(named.ended_by(), SIGTERM);
    EXPECT_EQ(longer.ended_by(std::chrono::milliseconds(100)), -1);
}

TEST_F(UniqueSleep, DeletedOrReplacedBinaryIsStillFound) {
    Sleeper deleted(program());
    std::string other = copy_as(name_ + "r");
    Sleeper replaced(other);
    ASSERT_GT(deleted.pid, 0);
    // Both programs must be past exec before their files are removed or replaced; otherwise exec
    // could fail or load the new file.
    ASSERT_TRUE(Started::running_exe(deleted.pid, program()));
    ASSERT_TRUE(Started::running_exe(replaced.pid, other));
    fs::remove(program());
    fs::copy_file("/usr/bin/sleep", dir_ / "new");
    // The rename puts another file at the path while the process keeps running from the old, now
    // unlinked one. The path exists again, yet it is not the binary being executed.
    fs::rename(dir_ / "new", other);
    ToolRun run = run_tool(json::object(), {"/K", exe_option()}, kOnTheHost);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(deleted.ended_by(), SIGTERM);
    run = run_tool(json::object(), {"/K", "/E:" + name_ + "r"}, kOnTheHost);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(replaced.ended_by(), SIGTERM);
}

// The tool as the unprivileged user nobody, on a process of ours (root's):
// the exe link is hidden from it, the process is still found, and the
// kernel's refusal is reported.
ToolRun run_as_nobody(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                     TASKHERD_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    char out[] = "/tmp/taskherd-nobody-XXXXXX";
    // Opened before the privileges are dropped, so the tool can write through the inherited
    // descriptor although mkstemp makes the file accessible to its owner alone.
    int fd = mkstemp(out);
    ToolRun run;
    pid_t pid = fork();
    if (pid == 0) {
        // Both streams share one file offset, so their texts follow each other in the order
        // written. The result is in run.out; run.err is not filled.
        dup2(fd, 1);
        dup2(fd, 2);
        unsetenv("DISPLAY");
        unsetenv("TASKHERD_SYSTEM");
        setenv("TASKHERD_LANGUAGE", "eng", 1);
        std::vector<char*> a = {const_cast<char*>("setpriv")};
        for (std::string& s : argv) a.push_back(s.data());
        a.push_back(nullptr);
        execvp("setpriv", a.data());
        _exit(127);
    }
    int status = 0;
    // The file is read only after the child has ended, when its output is complete.
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    run.out = text.str();
    close(fd);
    fs::remove(out);
    return run;
}

std::string hex_pid(pid_t pid) {
    char text[16];
    // Pads to at least four digits and grows beyond: 70 gives "0046", 100000 gives "186a0".
    std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(pid));
    return text;
}

TEST_F(UniqueSleep, ProcessWithAHiddenExecutableIsFoundAndTheRefusalReported) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the tool as another user";
    // The first word of the command line is a path; else the kernel's name.
    Started byPath(program(), {program(), "30"}, dir_);
    Started byName(copy_as(name_ + "n"), {"anything", "30"}, dir_);
    ASSERT_TRUE(byPath.runs(program()));
    ASSERT_TRUE(byName.runs(program() + "n"));
    for (auto [started, option] :
         {std::pair{&byPath, exe_option()}, std::pair{&byName, exe_option() + "n"}}) {
        ToolRun run = run_as_nobody({"/K", option});
        // The forced kill is refused too.
        EXPECT_EQ(run.out, "force killerrorError killing process pid " + hex_pid(started->pid) +
                               " (rc=5)\n");
        EXPECT_EQ(run.exitCode, 5);
        EXPECT_EQ(started->ended_by(std::chrono::milliseconds(100)), -1);
    }
}

// /All as nobody past root's instance (the lower pid): refused and reported,
// while nobody's own instance is still killed; the refusal's code is the
// exit code.
TEST_F(UniqueSleep, AllGoesOnPastAnInstanceItMayNotSignal) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the tool as another user";
    fs::permissions(dir_, fs::perms::all);
    Started roots(program(), {program(), "30"}, dir_);
    ASSERT_TRUE(roots.runs(program()));
    Started nobodys(
        "/usr/bin/setpriv",
        {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", program(), "30"}, dir_);
    ASSERT_TRUE(nobodys.runs(program()));
    ASSERT_LT(roots.pid, nobodys.pid) << "pids wrapped";
    ToolRun run = run_as_nobody({"/K", "/A", exe_option()});
    EXPECT_EQ(run.out,
              "force killerrorError killing process pid " + hex_pid(roots.pid) + " (rc=5)\n");
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_EQ(nobodys.ended_by(), SIGTERM);
    EXPECT_EQ(roots.ended_by(std::chrono::milliseconds(100)), -1);
}

// A script started through its #! line, or named to its interpreter, is
// found by its file name; the interpreter's name still finds both.
TEST_F(UniqueSleep, ScriptsByTheirFileName) {
    std::string shell =
        copy_as("thsh" + std::to_string(getpid()), fs::canonical("/bin/sh").c_str());
    std::string script = "thscript" + std::to_string(getpid()) + ".sh";
    std::ofstream(dir_ / script) << "#!" << shell << "\nread line\n";
    fs::permissions(dir_ / script, fs::perms::owner_all);
    std::string interpreter = fs::path(shell).filename().string();
    for (const std::string& option : {"/E:" + script, "/E:" + interpreter}) {
        Started direct("./" + script, {"./" + script}, dir_);
        Started named(shell, {shell, script}, dir_);
        ASSERT_TRUE(direct.runs(shell));
        ASSERT_TRUE(named.runs(shell));
        ToolRun run = run_tool(json::object(), {"/K", "/A", option}, kOnTheHost);
        EXPECT_EQ(run.exitCode, 0) << option << run.out << run.err;
        EXPECT_EQ(direct.ended_by(), SIGTERM) << option;
        EXPECT_EQ(named.ended_by(), SIGTERM) << option;
    }
}

// Paths up to the 260-byte record and beyond are found, by their tail and whole.
TEST_F(UniqueSleep, LongPathsAreFound) {
    for (std::size_t length : {std::size_t{259}, std::size_t{260}, std::size_t{400}}) {
        fs::path dir = dir_;
        std::size_t tail = name_.size() + 1;
        while (dir.string().size() + tail < length) {
            std::size_t room = length - tail - dir.string().size() - 1;
            // Adds directories of up to 100 letters, below the usual 255-byte limit for one name.
            // With a 25-byte directory and an 11-byte name, length 259 gives parts of 100, 100 and
            // 19: 25 + 101 + 101 + 20 = 247, plus 12 for the slash and name.
            dir /= std::string(std::min<std::size_t>(room == 0 ? 1 : room, 100), 'd');
        }
        fs::create_directories(dir);
        fs::path exe = dir / name_;
        ASSERT_EQ(exe.string().size(), length);
        fs::copy_file("/usr/bin/sleep", exe);
        for (const std::string& option : {exe_option(), "/E:" + exe.string()}) {
            Sleeper sleeper(exe.string());
            ASSERT_TRUE(Started::running_exe(sleeper.pid, exe.string()));
            ToolRun run = run_tool(json::object(), {"/K", option}, kOnTheHost);
            EXPECT_EQ(run.exitCode, 0) << length << run.out << run.err;
            EXPECT_EQ(sleeper.ended_by(), SIGTERM) << length;
        }
        fs::remove(exe);
    }
}

// SIGTERM ignored: after the bounded wait of 5 seconds the forced kill follows.
TEST_F(UniqueSleep, IgnoredSigtermIsForcedAfterTheWait) {
    // Unlike the blocked case above, where a second call was needed, a single /K /A call here
    // waits and then forces the kill itself.
    Started stubborn(program(), {program(), "30"}, dir_, true);
    ASSERT_TRUE(stubborn.runs(program()));
    ToolRun run = run_tool(json::object(), {"/K", "/A", exe_option()}, kOnTheHost);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "force killok");
    EXPECT_EQ(stubborn.ended_by(), SIGKILL);
}

}  // namespace
