// /proc/PID/stat of a Linux process, read and parsed once for every part
// that looks at real processes.
#pragma once

#include <string_view>

// The fields of /proc/PID/stat that are used; the command name may hold
// blanks and parentheses, so it ends at the last ')'.
struct ProcStat {
    std::string_view comm;  // into the text that was parsed
    char state = 0;
    long ppid = 0;
    long session = 0;
    long ttyNr = 0;
    unsigned long flags = 0;
    long threads = 1;
    unsigned long long startTime = 0;
};

// The text buffer that a reading parses into; comm points into it.
using ProcStatText = char[1024];

// Parses `text`; false when it is no stat line.
bool proc_parse_stat(char* text, ProcStat* f);
// Reads and parses the stat file of `pid` now; false when the process is gone,
// also when it ends while it is read.
bool proc_read_stat(long long pid, ProcStatText& text, ProcStat* f);
// The one open /proc that every look goes through, kept for the process; -1
// when /proc cannot be opened.
int proc_dir_fd();
// True when the terminal number `ttyNr` is a Unix 98 pseudo-terminal slave.
bool proc_on_pseudo_terminal(long ttyNr);
