// Reading the host's process table from /proc.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os2.h"

// One process of a reading, kept small: a table of tens of thousands is held
// whole until it has been written out.
struct HostProcess {
    PID pid = 0;
    PID ppid = 0;
    unsigned long long startTime = 0;  // clock ticks after boot: tells a reused pid apart
    std::uint32_t exe = 0;      // the executable's path (host_name), 0 when it runs none
    std::uint32_t exeLink = 0;  // the /proc/PID/exe link as read, 0 when it is hidden
    std::uint32_t script = 0;   // the script it runs, once looked for; 0 for none
    USHORT threads = 1;
    BYTE type = PT_DETACHED;
    bool exeKnown : 1 = false;  // exe and exeLink read; the reading leaves them to the first ask
    bool scriptKnown : 1 = false;
};

// Names held once however many processes share them: 1, 2, ... per text.
std::uint32_t host_name_id(std::string_view text);
const std::string& host_name(std::uint32_t id);

// Every process of /proc, in ascending pid order; what each one runs is
// read by host_process_executable once a name is asked for.
std::vector<HostProcess> host_scan_processes();

// Sets exe and exeLink of `p` from its exe link now; exe stays 0 for a
// process that has ended and for one that runs no executable.
void host_process_executable(HostProcess* p);

// The pid of every process in /proc now, without reading any of them.
std::vector<PID> host_running_pids();

// The start time of a running process (not a zombie); false when it is gone.
bool host_process_start_time(PID pid, unsigned long long* startTime);

// True when the /proc/PID/exe link reads `link` now.
bool host_process_exe_link_is(PID pid, std::string_view link);

// The script that the interpreter `p` runs: its first argument that names an
// existing regular file, as an absolute path; false when there is none.
bool host_process_script(const HostProcess& p, std::string* script);
