// The real processes behind what the simulated system hands out (queues,
// copies' pids, temporary files), so that what a dead process held is freed.
#pragma once

#include <sys/types.h>

// A process, with the start time that tells it from a later one of the same pid.
struct LiveOwner {
    long long pid = 0;
    long long start = 0;  // clock ticks after boot; 0: not known, not compared
};

// This process, or the child `pid`; start 0 when /proc does not tell.
LiveOwner owner_of(pid_t pid);
// false when the process has ended (a zombie counts as ended) or its pid now
// belongs to a process that started at another time.
bool owner_alive(const LiveOwner& owner);
