// Running a whole program as a benchmark's unit of work (spawned with this
// process's environment, its output discarded) and the tool's environment.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

// The tool on the host, in English, as the benchmarks run it.
inline void set_tool_environment() {
    unsetenv("TASKHERD_SYSTEM");
    setenv("LANG", "C", 1);
    setenv("TASKHERD_LANGUAGE", "eng", 1);
}

// Runs `argv` and waits for it; its wait status (-1 when it did not start).
inline int run_quietly(const std::vector<std::string>& argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    return status;
}
