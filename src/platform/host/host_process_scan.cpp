// Reading the host's process table from /proc: one stat file and one exe link
// per process, read relative to one open /proc.
#include "platform/host/host_process_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Pseudo-terminal slaves (Unix 98) have these majors.
constexpr unsigned kPtyFirstMajor = 136;
constexpr unsigned kPtyLastMajor = 143;

// The fields of /proc/PID/stat after the command name, which may hold blanks
// and parentheses: the name ends at the last ')'.
struct StatFields {
    long ppid = 0;
    long ttyNr = 0;
    long threads = 1;
    unsigned long long startTime = 0;
};

bool parse_stat(char* text, StatFields* f) {
    char* close = std::strrchr(text, ')');
    if (close == nullptr) return false;
    // state ppid pgrp session tty_nr tpgid flags minflt cminflt majflt cmajflt
    // utime stime cutime cstime priority nice num_threads itrealvalue starttime
    int n = std::sscanf(close + 1,
                        " %*c %ld %*d %*d %ld %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %ld"
                        " %*d %llu",
                        &f->ppid, &f->ttyNr, &f->threads, &f->startTime);
    return n == 4;
}

// `procFd` is an open /proc, or AT_FDCWD for a single look.
void proc_path(int procFd, PID pid, const char* file, char (&path)[48]) {
    std::snprintf(path, sizeof path, "%s%u/%s", procFd == AT_FDCWD ? "/proc/" : "", pid, file);
}

bool read_stat(int procFd, PID pid, StatFields* f) {
    char path[48];
    proc_path(procFd, pid, "stat", path);
    int fd = openat(procFd, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[1024];
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return false;
    text[n] = '\0';
    return parse_stat(text, f);
}

bool read_exe(int procFd, PID pid, std::string* exe) {
    char path[48];
    proc_path(procFd, pid, "exe", path);
    char link[4096];
    ssize_t n = readlinkat(procFd, path, link, sizeof link);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof link)) return false;
    exe->assign(link, static_cast<std::size_t>(n));
    return true;
}

// 2 on a pseudo-terminal, 0 on any other terminal (a virtual console), 4 with none.
ULONG process_type(long ttyNr) {
    if (ttyNr == 0) return PT_DETACHED;
    unsigned major = gnu_dev_major(static_cast<dev_t>(ttyNr));
    return major >= kPtyFirstMajor && major <= kPtyLastMajor ? PT_WINDOWABLEVIO : PT_FULLSCREEN;
}

// The pid a /proc entry names, or 0 for the entries that are not processes.
PID entry_pid(const char* name) {
    if (*name < '1' || *name > '9') return 0;
    char* end = nullptr;
    unsigned long v = std::strtoul(name, &end, 10);
    return *end == '\0' && v <= 0x7FFFFFFFUL ? static_cast<PID>(v) : 0;
}

struct ProcDir {
    int fd = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ~ProcDir() {
        if (fd >= 0) close(fd);
    }
};

}  // namespace

std::vector<HostProcess> host_scan_processes() {
    std::vector<HostProcess> out;
    ProcDir proc;
    if (proc.fd < 0) return out;
    DIR* dir = fdopendir(dup(proc.fd));
    if (dir == nullptr) return out;
    while (dirent* e = readdir(dir)) {
        PID pid = entry_pid(e->d_name);
        StatFields f;
        // A process that ends while the table is read is left out.
        if (pid == 0 || !read_stat(proc.fd, pid, &f)) continue;
        HostProcess p;
        p.pid = pid;
        p.ppid = static_cast<PID>(f.ppid);
        p.type = process_type(f.ttyNr);
        p.threads = static_cast<ULONG>(std::max(f.threads, 1L));
        p.startTime = f.startTime;
        read_exe(proc.fd, pid, &p.exe);
        out.push_back(std::move(p));
    }
    closedir(dir);
    std::sort(out.begin(), out.end(),
              [](const HostProcess& a, const HostProcess& b) { return a.pid < b.pid; });
    return out;
}

bool host_process_start_time(PID pid, unsigned long long* startTime) {
    StatFields f;
    if (!read_stat(AT_FDCWD, pid, &f)) return false;
    *startTime = f.startTime;
    return true;
}

bool host_process_exe(PID pid, std::string* exe) {
    return read_exe(AT_FDCWD, pid, exe);
}
