// End to end: the system file as a second local user, a failing disk and
// many callers at once would have it: the lock cannot be redirected or held
// unseen, owners and links survive a write, standard output's errors are
// seen, and concurrent changes are each decided on the state they change.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "tool_run.h"

extern char** environ;

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The base system with a PM program, pid 0x65, whose entry a toggle changes.
json target_system() {
    json system = base_system();
    system["processes"].push_back({{"pid", 101}, {"ppid", 1}, {"type", 3}});
    system["switchList"].push_back({{"pid", 101}, {"title", "Target"}});
    return system;
}

std::string fresh_dir(mode_t mode) {
    char dir[] = "/tmp/taskherd-store-XXXXXX";
    std::string path = mkdtemp(dir);
    chmod(path.c_str(), mode);
    return path;
}

std::string write_system(const std::string& dir, const json& system) {
    std::string path = dir + "/system.json";
    std::ofstream(path) << system.dump(1);
    return path;
}

int run_quietly(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (rc != 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool skip_unless_root() {
    if (geteuid() == 0) return false;
    if (std::getenv("CI") != nullptr) ADD_FAILURE() << "these tests need root in CI";
    return true;
}

// A second local user, created for the test and removed after it, and a
// sticky directory that both may write, as /tmp is.
class SecondUser : public testing::Test {
protected:
    void SetUp() override {
        if (skip_unless_root()) GTEST_SKIP() << "needs root to create a second user";
        name_ = "thstore" + std::to_string(getpid());
        // useradd waits for nobody: other tests may hold the passwd lock.
        for (int i = 0; i < 100 && getpwnam(name_.c_str()) == nullptr; ++i) {
            if (run_quietly({"useradd", "--system", "--no-create-home", "--user-group", "--shell",
                             "/usr/sbin/nologin", name_}) != 0)
                usleep(100000);
        }
        passwd* pw = getpwnam(name_.c_str());
        ASSERT_NE(pw, nullptr) << "useradd " << name_;
        uid_ = pw->pw_uid;
        gid_ = pw->pw_gid;
        dir_ = fresh_dir(01777);
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
        if (name_.empty() || getpwnam(name_.c_str()) == nullptr) return;
        for (int i = 0; i < 100 && run_quietly({"userdel", name_}) != 0; ++i) usleep(100000);
    }

    // Runs `work` in a child process as the second user: its exit code.
    int as_other(const std::function<int()>& work) const {
        pid_t pid = fork();
        if (pid == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(gid_) != 0 || setuid(uid_) != 0) _exit(99);
            _exit(work());
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The tool as the second user: its exit code.
    int tool_as_other(const std::string& path, const std::vector<std::string>& args) const {
        return as_other([&] {
            ToolRun run = run_tool_on(path, args);
            return run.exitCode;
        });
    }

    std::string name_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    std::string dir_;
};

// What another user can put at PATH.lock in a shared directory; a root run
// must neither follow nor use it.
TEST_F(SecondUser, LockPlantedByAnotherUserIsRefused) {
    struct Case {
        const char* name;
        std::function<int(const std::string& lock, const std::string& victim)> plant;
        const char* fault;
    };
    const Case cases[] = {
        {"symlink",
         [](const std::string& lock, const std::string& victim) {
             return symlink(victim.c_str(), lock.c_str()) == 0 ? 0 : 1;
         },
         "the lock file is a symbolic link"},
        {"fifo",
         [](const std::string& lock, const std::string&) {
             return mkfifo(lock.c_str(), 0666) == 0 ? 0 : 1;
         },
         "the lock file is not a regular file"},
        {"own file",
         [](const std::string& lock, const std::string&) {
             return close(open(lock.c_str(), O_CREAT | O_WRONLY, 0666)) == 0 ? 0 : 1;
         },
         "the lock file belongs to another user"},
    };
    for (const Case& c : cases) {
        std::string path = write_system(dir_, target_system());
        std::string lock = path + ".lock", victim = dir_ + "/victim";
        fs::remove(lock);
        ASSERT_EQ(as_other([&] { return c.plant(lock, victim); }), 0) << c.name;
        std::string before = read_file(path);
        ToolRun run = run_tool_on(path, {"/T", "/Pid:0x65"});
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_EQ(run.err, "taskherd: " + path + ": cannot lock: " + c.fault + "\n") << c.name;
        EXPECT_EQ(read_file(path), before) << c.name;
        EXPECT_FALSE(fs::exists(victim)) << c.name;
    }
}

TEST_F(SecondUser, LockWithASecondNameIsRefused) {
    std::string path = write_system(dir_, target_system());
    std::string other = dir_ + "/precious";
    std::ofstream(other) << "keep";
    ASSERT_EQ(link(other.c_str(), (path + ".lock").c_str()), 0);
    ToolRun run = run_tool_on(path, {"/T", "/Pid:0x65"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "taskherd: " + path + ": cannot lock: the lock file has more than one hard link\n");
}

// Root changing a user's private file: the file stays the user's, the lock
// it creates is the user's too, and the user goes on using both.
TEST_F(SecondUser, RootsWriteKeepsTheUsersOwnerGroupAndMode) {
    std::string path = write_system(dir_, target_system());
    ASSERT_EQ(chown(path.c_str(), uid_, gid_), 0);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ToolRun run = run_tool_on(path, {"/T", "/Pid:0x65"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.state["switchList"][1]["visibility"], 1);
    for (const std::string& p : {path, path + ".lock"}) {
        struct stat st;
        ASSERT_EQ(stat(p.c_str(), &st), 0) << p;
        EXPECT_EQ(st.st_uid, uid_) << p;
        EXPECT_EQ(st.st_gid, gid_) << p;
        EXPECT_EQ(st.st_mode & 07777, 0600u) << p;
    }
    EXPECT_EQ(tool_as_other(path, {"/T", "/Pid:0x65"}), 0);
    std::ifstream in(path);
    EXPECT_EQ(json::parse(in)["switchList"][1].value("visibility", 4), 4);
}

// A user who may read the file but not write it changes nothing and
// leaves no lock file behind that would stand in the owner's way.
TEST_F(SecondUser, ReaderCannotWriteNorLeaveALock) {
    std::string path = write_system(dir_, target_system());
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    std::string before = read_file(path);
    EXPECT_EQ(tool_as_other(path, {"/L"}), 0);
    EXPECT_EQ(tool_as_other(path, {"/T", "/Pid:0x65"}), 1);
    EXPECT_EQ(read_file(path), before);
    EXPECT_FALSE(fs::exists(path + ".lock"));
    EXPECT_EQ(run_tool_on(path, {"/T", "/Pid:0x65"}).exitCode, 0);
}

TEST(StoreFiles, FileThatNobodyMayWriteIsLeftAlone) {
    if (skip_unless_root()) GTEST_SKIP() << "root ignores permissions only as root";
    std::string dir = fresh_dir(0755);
    std::string path = write_system(dir, target_system());
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    std::string before = read_file(path);
    ToolRun run = run_tool_on(path, {"/T", "/Pid:0x65"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "taskherd: " + path + ": cannot write: Permission denied\n");
    EXPECT_EQ(read_file(path), before);
    fs::remove_all(dir);
}

TEST(StoreFiles, SymlinkedFileIsWrittenThroughTheLink) {
    std::string dir = fresh_dir(0755);
    std::string real = write_system(dir, target_system());
    std::string link = dir + "/link.json";
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    ToolRun run = run_tool_on(link, {"/T", "/Pid:0x65"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(run.state["switchList"][1]["visibility"], 1);
    EXPECT_TRUE(fs::exists(real + ".lock"));
    EXPECT_FALSE(fs::exists(link + ".lock"));
    fs::remove_all(dir);
}

TEST(StoreFiles, HardLinkedFileIsRefused) {
    std::string dir = fresh_dir(0755);
    std::string path = write_system(dir, target_system());
    ASSERT_EQ(link(path.c_str(), (dir + "/second.json").c_str()), 0);
    std::string before = read_file(path);
    ToolRun run = run_tool_on(path, {"/T", "/Pid:0x65"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "taskherd: " + path + ": has more than one hard link\n");
    EXPECT_EQ(read_file(path), before);
    fs::remove_all(dir);
}

// A process that holds a lock for ever: the wait ends and names it.
TEST(StoreLocks, HolderIsNamedWhenTheWaitEnds) {
    struct Case {
        const char* name;
        const char* suffix;
        std::function<bool(int fd)> take;
    };
    const Case cases[] = {
        {"flock on the lock file", ".lock", [](int fd) { return flock(fd, LOCK_EX) == 0; }},
        {"read lock on the file", "",
         [](int fd) {
             struct flock l {};
             l.l_type = F_RDLCK;
             return fcntl(fd, F_OFD_SETLK, &l) == 0;
         }},
    };
    for (const Case& c : cases) {
        std::string dir = fresh_dir(0755);
        std::string path = write_system(dir, target_system());
        std::ofstream(path + ".lock").close();
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t holder = fork();
        if (holder == 0) {
            int fd = open((path + c.suffix).c_str(), O_RDONLY);
            char ok = c.take(fd) ? 'y' : 'n';
            if (write(ready[1], &ok, 1) != 1) _exit(1);
            pause();
            _exit(0);
        }
        char ok = 0;
        ASSERT_EQ(read(ready[0], &ok, 1), 1);
        ASSERT_EQ(ok, 'y') << c.name;
        ToolRun run = run_tool_on(path, {"/T", "/Pid:0x65"}, {{"TASKHERD_LOCK_WAIT_MS", "300"}});
        kill(holder, SIGKILL);
        waitpid(holder, nullptr, 0);
        EXPECT_EQ(run.exitCode, 1) << c.name;
        std::string expected = "taskherd: " + path + ": cannot lock: held for more than 300 ms" +
                               " by process " + std::to_string(holder) + " (";
        EXPECT_EQ(run.err.rfind(expected, 0), 0u) << c.name << ": " << run.err;
        close(ready[0]);
        close(ready[1]);
        fs::remove_all(dir);
    }
}

// Many callers at once, each deciding on the entry or process it changes.
std::vector<ToolRun> run_together(const std::string& path, int n,
                                  const std::vector<std::string>& args) {
    std::vector<ToolRun> runs(n);
    std::vector<std::thread> callers;
    for (int i = 0; i < n; ++i) callers.emplace_back([&, i] { runs[i] = run_tool_on(path, args); });
    for (std::thread& t : callers) t.join();
    return runs;
}

int count_calls(const json& state, const char* call) {
    int n = 0;
    for (const json& e : state["events"]) n += e["call"] == call;
    return n;
}

TEST(StoreConcurrency, EvenNumberOfTogglesLeavesTheEntryVisible) {
    ToolRun setup = run_tool(target_system(), {"/Q", "Target"});
    std::vector<ToolRun> runs = run_together(setup.path, 20, {"/T", "/Pid:0x65"});
    for (const ToolRun& r : runs) EXPECT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(setup.path);
    json state = json::parse(in);
    EXPECT_EQ(state["switchList"][1].value("visibility", 4), 4);
    EXPECT_EQ(count_calls(state, "WinChangeSwitchEntry"), 20);
}

TEST(StoreConcurrency, TenKillersKillTheProcessOnce) {
    json system = target_system();
    system["processes"][1]["exitDelayMs"] = 300;
    ToolRun setup = run_tool(system, {"/Q", "Target"});
    std::vector<ToolRun> runs = run_together(setup.path, 10, {"/K", "/Pid:0x65"});
    int succeeded = 0;
    for (const ToolRun& r : runs) succeeded += r.exitCode == 0;
    EXPECT_EQ(succeeded, 1);
    std::ifstream in(setup.path);
    json state = json::parse(in);
    int accepted = 0;
    for (const json& e : state["events"]) accepted += e["call"] == "DosKillProcess" && e["rc"] == 0;
    EXPECT_EQ(accepted, 1);
}

// Another user's program renaming files over PATH.lock all the while: no
// caller's change is lost.
TEST(StoreConcurrency, ReplacedLockLosesNoChange) {
    constexpr int kCallers = 40;
    json system = base_system();
    for (int i = 0; i < kCallers; ++i) {
        system["processes"].push_back({{"pid", 200 + i}, {"ppid", 1}, {"type", 3}});
        system["switchList"].push_back({{"pid", 200 + i}, {"title", "P" + std::to_string(i)}});
    }
    ToolRun setup = run_tool(system, {"/Q", "P0"});
    std::atomic<bool> done = false;
    std::thread hostile([&] {
        std::string lock = setup.path + ".lock", spare = setup.path + ".spare";
        for (int i = 0; !done; ++i) {
            std::ofstream(spare).close();
            rename(spare.c_str(), lock.c_str());
            if (i % 2 == 0) unlink(lock.c_str());
        }
    });
    std::vector<ToolRun> runs(kCallers);
    std::vector<std::thread> callers;
    for (int i = 0; i < kCallers; ++i) {
        callers.emplace_back([&, i] {
            char pid[16];
            std::snprintf(pid, sizeof pid, "/Pid:0x%x", 200 + i);
            runs[i] = run_tool_on(setup.path, {"/T", pid});
        });
    }
    for (std::thread& t : callers) t.join();
    done = true;
    hostile.join();
    std::ifstream in(setup.path);
    json state = json::parse(in);
    for (int i = 0; i < kCallers; ++i) {
        EXPECT_EQ(runs[i].exitCode, 0) << runs[i].err;
        EXPECT_EQ(state["switchList"][i + 1].value("visibility", 4), 1) << i;
    }
    EXPECT_EQ(count_calls(state, "WinChangeSwitchEntry"), kCallers);
}

// The tool with its standard output on `out` (a path, or "closed pipe").
ToolRun run_with_output(const std::string& path, const std::vector<std::string>& args,
                        const std::string& out, const std::vector<std::string>& env = {}) {
    std::vector<std::string> argv = {TASKHERD_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envs = {"TASKHERD_SYSTEM=" + path, "LANG=C", "TASKHERD_LANGUAGE=eng",
                                     "ASAN_OPTIONS=verify_asan_link_order=0"};
    envs.insert(envs.end(), env.begin(), env.end());
    std::vector<char*> argp, envp;
    for (std::string& a : argv) argp.push_back(a.data());
    for (std::string& e : envs) envp.push_back(e.data());
    argp.push_back(nullptr);
    envp.push_back(nullptr);
    int errPipe[2], outPipe[2];
    if (pipe2(errPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out == "closed pipe") {
        close(outPipe[0]);
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    } else {
        close(outPipe[0]);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    ToolRun run;
    if (spawned != 0) return run;
    char buf[4096];
    for (ssize_t n; (n = read(errPipe[0], buf, sizeof buf)) > 0;) run.err.append(buf, n);
    close(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(path);
    run.state = json::parse(in, nullptr, false);
    return run;
}

// A wait prints its line to standard output and records its sleeps: when
// the line cannot be written, the sleeps are still in the file, and the exit
// code says what was lost.
TEST(StandardOutput, WriteErrorIsOneLineAndExitOne) {
    struct Case {
        const char* out;
        std::vector<std::string> env;
        const char* fault;
    };
    const Case cases[] = {
        {"/dev/full", {}, "No space left on device"},
        {"closed pipe", {}, "Broken pipe"},
        {"/dev/null", {"LD_PRELOAD=" FAULT_SHIM, "TASKHERD_SHIM_STDOUT=1"}, "Input/output error"},
    };
    for (const Case& c : cases) {
        ToolRun setup = run_tool(target_system(), {"/Q", "Target"});
        ToolRun run = run_with_output(setup.path, {"/Q", "/W:1", "Nowhere"}, c.out, c.env);
        EXPECT_EQ(run.exitCode, 1) << c.out;
        EXPECT_EQ(run.err, std::string("error: specified program/process could not be found.\r\n") +
                               "taskherd: standard output: " + c.fault + "\n")
            << c.out;
        EXPECT_EQ(count_calls(run.state, "DosSleep"), 6) << c.out;
    }
}

TEST(StandardOutput, ListingToAFullDiskFails) {
    json system = base_system();
    for (int i = 0; i < 500; ++i) system["switchList"].push_back({{"pid", 18}, {"title", "W"}});
    ToolRun setup = run_tool(system, {"/Q", "W"});
    ToolRun run = run_with_output(setup.path, {"/V"}, "/dev/full");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "taskherd: standard output: No space left on device\n");
}

// A write of the system file that fails: the fault of the call that failed.
TEST(StoreWrites, FailedCloseOfTheTemporaryFileNamesItsError) {
    ToolRun setup = run_tool(target_system(), {"/Q", "Target"});
    std::string before = read_file(setup.path);
    ToolRun run = run_with_output(setup.path, {"/T", "/Pid:0x65"}, "/dev/null",
                                  {"LD_PRELOAD=" FAULT_SHIM, "TASKHERD_SHIM_CLOSE_TMP=1"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "taskherd: " + setup.path + ": cannot write: Input/output error\n");
    EXPECT_EQ(read_file(setup.path), before);
}

TEST(StoreWrites, FullFileSystemLeavesTheFileAndNoTemporary) {
    if (skip_unless_root()) GTEST_SKIP() << "mounting a tmpfs needs root";
    std::string dir = fresh_dir(0755);
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    json system = target_system();
    system["padding"] = std::string(40000, 'x');
    std::string path = write_system(dir, system);
    std::string before = read_file(path);
    ToolRun run = run_with_output(path, {"/T", "/Pid:0x65"}, "/dev/null");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "taskherd: " + path + ": cannot write: No space left on device\n");
    EXPECT_EQ(read_file(path), before);
    std::vector<std::string> left;
    for (const auto& f : fs::directory_iterator(dir)) left.push_back(f.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"system.json", "system.json.lock"}));
    umount(dir.c_str());
    fs::remove_all(dir);
}

// The tool installed under a path longer than DosQueryModuleName holds still
// hands its window actions to a PM copy.
TEST(StoreMessages, ToolUnderALongPathStillRelaunches) {
    std::string dir = fresh_dir(0755);
    std::string deep = dir;
    while (deep.size() < 300) deep += "/" + std::string(40, 'd');
    fs::create_directories(deep);
    std::string binary = deep + "/taskherd";
    fs::copy_file(TASKHERD_BINARY, binary);
    std::string path = write_system(dir, target_system());
    std::vector<std::string> argv = {binary, "/MIN", "Target"};
    std::vector<std::string> envs = {"TASKHERD_SYSTEM=" + path, "LANG=C", "TASKHERD_LANGUAGE=eng"};
    std::vector<char*> argp, envp;
    for (std::string& a : argv) argp.push_back(a.data());
    for (std::string& e : envs) envp.push_back(e.data());
    argp.push_back(nullptr);
    envp.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, binary.c_str(), nullptr, nullptr, argp.data(), envp.data()), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream in(path);
    EXPECT_EQ(json::parse(in)["switchList"][1].value("state", "normal"), "minimized");
    fs::remove_all(dir);
}

TEST(StoreMessages, NoFreePidForACopyIsSaid) {
    json system = target_system();
    for (int pid = 0; pid <= 0xFFFF; ++pid) {
        if (pid != 18 && pid != 101 && pid != 64) system["processes"].push_back({{"pid", pid}});
    }
    ToolRun run = run_tool(system, {"/MIN", "Target"});
    EXPECT_EQ(run.exitCode, 457 % 256);
    EXPECT_EQ(run.err, "taskherd: " + run.path + ": no process id is free for a PM copy\n");
}

TEST(StoreMessages, NumberTextWithALeadingZeroIsDecimal) {
    json system = base_system();
    system["processes"].push_back({{"pid", "0145"}, {"ppid", 1}, {"type", 3}});
    system["switchList"].push_back({{"pid", "0145"}, {"hwnd", "0x80000100"}, {"title", "Zero"}});
    ToolRun run = run_tool(system, {"/V"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("0x80000100 0x0091 PM       Zero"), std::string::npos) << run.out;
}

// A long wait on the virtual clock: the log keeps its latest events and
// counts the others, and the file stays one that the next run reads.
TEST(StoreBounds, LongWaitKeepsTheLogBounded) {
    ToolRun run = run_tool(base_system(), {"/Q", "/W:30000", "Nowhere"});
    EXPECT_EQ(run.exitCode, 255);
    ASSERT_TRUE(run.state.is_object());
    EXPECT_EQ(run.state["events"].size(), 100000u);
    EXPECT_EQ(run.state["eventsDropped"], 150001 - 100000);
    EXPECT_EQ(run_tool_on(run.path, {"/L"}).exitCode, 0);
}

}  // namespace
