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

struct ProcessFillers {
    std::vector<pid_t> pids;
    int asked = 0;
    ProcessFillers() = default;
    ProcessFillers(const ProcessFillers&) = delete;
    ProcessFillers& operator=(const ProcessFillers&) = delete;
    ~ProcessFillers() { end(); }

    // Forks until the table holds `size` processes (none when it has more).
    void grow_to(int size) {
        for (int missing = size - process_count(); missing > 0; --missing) {
            pid_t pid = fork();
            if (pid == 0) {
                for (;;) pause();
            }
            if (pid < 0) break;
            pids.push_back(pid);
        }
    }

    // The table of `size` processes, from none of these children when the
    // size asked for changes.
    void resize(int size) {
        if (size == asked) return;
        end();
        asked = size;
        grow_to(size);
    }

    void end() {
        for (pid_t pid : pids) kill(pid, SIGKILL);
        for (pid_t pid : pids) waitpid(pid, nullptr, 0);
        pids.clear();
        asked = 0;
    }
};
