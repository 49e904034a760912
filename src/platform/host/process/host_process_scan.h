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
    PID session = 0;                   // the session id of its stat
    std::uint32_t exe = 0;             // the executable's path (host_name), 0 when it runs none
    std::uint32_t exeLink = 0;         // the /proc/PID/exe link as read, 0 when it is hidden
    std::uint32_t comm = 0;            // the command name of its stat
    std::uint32_t others = 0;          // its further names, NUL-separated, once looked for
    USHORT threads = 1;
    BYTE type = PT_DETACHED;
    bool exeKnown : 1 = false;  // exe and exeLink read; the reading leaves them to the first ask
    bool othersKnown : 1 = false;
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

// One process read from its stat now, as the table lists it; false when it
// is gone or a zombie.
bool host_read_process(PID pid, HostProcess* p);

// True when the /proc/PID/exe link reads `link` now.
bool host_process_exe_link_is(PID pid, std::string_view link);

// host_process_names.cpp: the names of `p` besides its executable (see there).
std::vector<std::string> host_process_other_names(const HostProcess& p);
// `path` with ".", "..", and repeated slashes taken out, lexically.
std::string host_normal_path(std::string_view path);
// The path with every link resolved, or empty.
std::string host_real_path(const std::string& path);
