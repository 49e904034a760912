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
    std::string exe;      // the executable's path; empty for a process that runs none
    std::string exeLink;  // the /proc/PID/exe link as read; empty when it could not be
};

// Every process of /proc, in ascending pid order.
std::vector<HostProcess> host_scan_processes();

// The start time of a running process (not a zombie); false when it is gone.
bool host_process_start_time(PID pid, unsigned long long* startTime);

// The /proc/PID/exe link as it reads now; false when it cannot be read.
bool host_process_exe_link(PID pid, std::string* link);

// The script that the interpreter `p` runs: its first argument that names an
// existing regular file, as an absolute path; false when there is none.
bool host_process_script(const HostProcess& p, std::string* script);
