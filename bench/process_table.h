// A host process table of a chosen size for the benchmarks: children of the
// benchmark that pause, forked until /proc lists about that many processes,
// and ended by pid when the size changes or the benchmark ends.
#pragma once

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

// The processes /proc lists now.
inline int process_count() {
    int n = 0;
    DIR* dir = opendir("/proc");
    if (dir == nullptr) return 0;
    while (dirent* e = readdir(dir)) n += e->d_name[0] >= '1' && e->d_name[0] <= '9';
    closedir(dir);
    return n;
}

// The children that pause belong to one holder process, not to the
// benchmark: the kernel walks a parent's children at every wait, so a
// benchmark that waits for each command it runs beside thousands of
// children of its own would time that walk, not the command.
struct ProcessFillers {
    pid_t holder = 0;
    int asked = 0;
    ProcessFillers() = default;
    ProcessFillers(const ProcessFillers&) = delete;
    ProcessFillers& operator=(const ProcessFillers&) = delete;
    ~ProcessFillers() { end(); }

    // The table of `size` processes, from none of these children when the
    // size asked for changes (none at all for 0).
    void resize(int size) {
        if (size == asked) return;
        end();
        asked = size;
        if (size > 0) start_holder(size);
    }

    // Ends the holder, which ends its children by pid first.
    void end() {
        if (holder > 0) {
            kill(holder, SIGTERM);
            waitpid(holder, nullptr, 0);
        }
        holder = 0;
        asked = 0;
    }

private:
    static void hold(int size) {
        sigset_t term;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        sigprocmask(SIG_BLOCK, &term, nullptr);
        std::vector<pid_t> pids;
        for (int missing = size - process_count(); missing > 0; --missing) {
            pid_t pid = fork();
            if (pid == 0) {
                for (;;) pause();
            }
            if (pid < 0) break;
            pids.push_back(pid);
        }
        // Ready: the benchmark goes on once the table has its size.
        kill(getppid(), SIGUSR1);
        int signal = 0;
        sigwait(&term, &signal);
        for (pid_t pid : pids) kill(pid, SIGKILL);
        for (pid_t pid : pids) waitpid(pid, nullptr, 0);
        _exit(0);
    }

    void start_holder(int size) {
        sigset_t ready;
        sigemptyset(&ready);
        sigaddset(&ready, SIGUSR1);
        sigset_t before;
        sigprocmask(SIG_BLOCK, &ready, &before);
        holder = fork();
        if (holder == 0) hold(size);
        if (holder > 0) {
            int signal = 0;
            sigwait(&ready, &signal);
        }
        sigprocmask(SIG_SETMASK, &before, nullptr);
    }
};
