// Helpers of the host process tests: the host backend installed, child
// processes that the test starts and always ends, and readings of /proc and
// pgrep to check the backend against.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/os2.h"

// Starts the host backend once and installs it for every test.
class HostProcessTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
};

// A child process started by the test; killed and reaped when the test ends.
class Child {
public:
    struct Options {
        bool blockTerm = false;   // starts with SIGTERM blocked
        bool newSession = false;  // setsid: no controlling terminal
        int stdinFd = -1;         // becomes the child's stdin
    };
    explicit Child(const std::vector<std::string>& argv) : Child(argv, Options{}) {}
    Child(const std::vector<std::string>& argv, const Options& options);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    // Waits for the end (up to `deadline`): the signal that ended it, or 0
    // when it exited, or -1 when it is still running.
    int wait_for_signal(std::chrono::milliseconds deadline = std::chrono::seconds(3));
    bool running();

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

// One process record as the status service wrote it.
struct Record {
    ULONG pid;
    ULONG ppid;
    ULONG type;
    ULONG hMte;
    ULONG cTCB;
};

// The records of DosQuerySysState, through DOSCALLS as the program finds it:
// every process, or the one of `pid`.
std::vector<Record> take_snapshot(ULONG pid = 0);

// DosQueryModuleName into a string; the code it returned.
APIRET module_name(HMODULE h, std::string* name);

// The ppid field of /proc/PID/stat, or -1.
long proc_ppid(pid_t pid);
// The state letter of /proc/PID/stat ('Z' for a zombie), or 0 when it is gone.
char proc_state(pid_t pid);
// The /proc/PID/exe link, or empty.
std::string proc_exe(pid_t pid);

// The pids `pgrep -x name` prints.
std::set<pid_t> pgrep_exact(const std::string& name);

// Polls `done` until it holds or `deadline` passes.
bool eventually(const std::function<bool()>& done,
                std::chrono::milliseconds deadline = std::chrono::seconds(3));
