// Reading the host's process table from /proc.
#pragma once

#include <string>
#include <vector>

#include "platform/os2.h"

struct HostProcess {
    PID pid = 0;
    PID ppid = 0;
    ULONG type = PT_DETACHED;
    ULONG threads = 1;
    unsigned long long startTime = 0;  // clock ticks after boot: tells a reused pid apart
    std::string exe;                   // the /proc/PID/exe link, empty when it cannot be read
};

// Every process of /proc, in ascending pid order.
std::vector<HostProcess> host_scan_processes();

// The start time of a running process; false when it is gone.
bool host_process_start_time(PID pid, unsigned long long* startTime);

// The /proc/PID/exe link; false when it cannot be read.
bool host_process_exe(PID pid, std::string* exe);
