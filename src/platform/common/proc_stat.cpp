// Reading /proc/PID/stat relative to one open /proc, with read(2): a stream
// would throw when the process ends between the opening and the reading.
#include "platform/common/proc_stat.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Pseudo-terminal slaves (Unix 98) have these majors.
constexpr unsigned kPtyFirstMajor = 136;
constexpr unsigned kPtyLastMajor = 143;
// The numbers of /proc/PID/stat from ppid to starttime.
constexpr std::size_t kStatNumbers = 19;

}  // namespace

bool proc_parse_stat(char* text, ProcStat* f) {
    char* open = std::strchr(text, '(');
    char* close = std::strrchr(text, ')');
    if (open == nullptr || close == nullptr || close < open) return false;
    f->comm = std::string_view(open + 1, static_cast<std::size_t>(close - open - 1));
    if (close[1] != ' ' || close[2] == '\0' || close[2] == ' ') return false;
    f->state = close[2];
    // ppid pgrp session tty_nr tpgid flags minflt cminflt majflt cmajflt utime
    // stime cutime cstime priority nice num_threads itrealvalue starttime
    std::array<long long, kStatNumbers> v{};
    char* at = close + 3;
    for (long long& n : v) {
        char* end = nullptr;
        n = std::strtoll(at, &end, 10);
        if (end == at) return false;
        at = end;
    }
    f->ppid = static_cast<long>(v[0]);
    f->session = static_cast<long>(v[2]);
    f->ttyNr = static_cast<long>(v[3]);
    f->flags = static_cast<unsigned long>(v[5]);
    f->threads = static_cast<long>(v[16]);
    f->startTime = static_cast<unsigned long long>(v[18]);
    return true;
}

int proc_dir_fd() {
    static const int fd = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd;
}

bool proc_read_stat(long long pid, ProcStatText& text, ProcStat* f) {
    if (pid <= 0) return false;
    char path[32];
    std::snprintf(path, sizeof path, "%lld/stat", pid);
    int fd = openat(proc_dir_fd(), path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return false;
    text[n] = '\0';
    return proc_parse_stat(text, f);
}

bool proc_on_pseudo_terminal(long ttyNr) {
    unsigned major = gnu_dev_major(static_cast<dev_t>(ttyNr));
    return major >= kPtyFirstMajor && major <= kPtyLastMajor;
}
