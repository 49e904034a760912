// A process's files in /proc, each read relative to the one open /proc: the
// process table, the terminal look-up and the kill check all read here.
// Every reading copes with a process that ends while it is read.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/common/proc_stat.h"
#include "platform/os2.h"

// Room for the text of a link: the longest path the kernel hands out.
using ProcLinkText = char[4096];

// Up to `size` bytes of /proc/PID/`file`, read once; the count, or -1.
ssize_t host_proc_read(PID pid, const char* file, char* buf, std::size_t size);

// The whole of /proc/PID/`file`; false when it cannot be opened. What was
// read until the process ended is kept.
bool host_proc_text(PID pid, const char* file, std::string* text);

// The link /proc/PID/`file` (exe, cwd, task/TID/exe); false with errno set
// when it cannot be read.
bool host_proc_link(PID pid, const char* file, ProcLinkText& link, std::string_view* out);
bool host_proc_link(PID pid, const char* file, std::string* out);

// The arguments of /proc/PID/cmdline, NUL-separated, or empty.
std::string host_proc_cmdline(PID pid);

// A process whose main thread has ended shows that thread as a zombie while
// its other threads run on; true only when none does.
bool host_proc_is_zombie(const ProcStat& f);

// The start time of a running process (not a zombie); false when it is gone.
bool host_proc_start_time(PID pid, unsigned long long* startTime);

// True when `signal` waits to be taken by the process or its main thread.
bool host_proc_signal_pending(PID pid, int signal);

// Adds the children that thread `task` of `pid` started; false when the
// kernel keeps no such list.
bool host_proc_children(PID pid, PID task, std::vector<PID>* out);

// The entries of /proc (for pid 0) or of /proc/PID/task, opened for
// host_proc_numbers; null when there is no such directory.
DIR* host_proc_open_numbers(PID pid);
// The number an entry of those directories names, or 0 for another entry.
PID host_proc_number(const char* name);

// Calls `visit` with each process of /proc (for pid 0), or each thread of
// process `pid`, in the kernel's order.
template <typename Visit>
void host_proc_numbers(PID pid, Visit visit) {
    DIR* dir = host_proc_open_numbers(pid);
    if (dir == nullptr) return;
    while (dirent* e = readdir(dir)) {
        if (PID n = host_proc_number(e->d_name); n != 0) visit(n);
    }
    closedir(dir);
}
