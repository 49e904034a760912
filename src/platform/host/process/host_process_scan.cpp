// Reading the host's process table from /proc: one stat file per process,
// and the exe link of those whose name is asked for, relative to one open /proc.
#include "platform/host/process/host_process_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "platform/common/proc_stat.h"

namespace {

// The kernel's own threads (PF_KTHREAD in the flags) run no executable.
constexpr unsigned long kKernelThread = 0x00200000;
constexpr std::string_view kDeleted = " (deleted)";
// Process records count threads in 16 bits.
constexpr long kMostThreadRecords = 0xFFFF;

void proc_path(PID pid, const char* file, char (&path)[48]) {
    std::snprintf(path, sizeof path, "%u/%s", pid, file);
}

// Up to `size` bytes of /proc/PID/`file`; the count, or -1.
ssize_t read_proc_file(PID pid, const char* file, char* buf, std::size_t size) {
    char path[48];
    proc_path(pid, file, path);
    int fd = openat(proc_dir_fd(), path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    ssize_t n = read(fd, buf, size);
    close(fd);
    return n;
}

using LinkText = char[4096];

// The link of /proc/PID/`file`; false with errno set when it cannot be read.
bool read_link(PID pid, const char* file, LinkText& link, std::string_view* out) {
    char path[48];
    proc_path(pid, file, path);
    ssize_t n = readlinkat(proc_dir_fd(), path, link, sizeof link);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof link)) {
        if (n > 0) errno = ENAMETOOLONG;
        return false;
    }
    *out = std::string_view(link, static_cast<std::size_t>(n));
    return true;
}

bool read_link(PID pid, const char* file, std::string* out) {
    LinkText link;
    std::string_view text;
    if (!read_link(pid, file, link, &text)) return false;
    out->assign(text);
    return true;
}

// The exe link of the process; once its main thread has ended, that of a
// thread still running.
bool exe_link(PID pid, LinkText& link, std::string_view* out) {
    if (read_link(pid, "exe", link, out)) return true;
    if (errno != ENOENT) return false;
    char path[48];
    proc_path(pid, "task", path);
    int fd = openat(proc_dir_fd(), path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
    if (dir == nullptr) {
        if (fd >= 0) close(fd);
        return false;
    }
    bool found = false;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
        std::string file = std::string("task/") + e->d_name + "/exe";
        if (read_link(pid, file.c_str(), link, out)) {
            found = true;
            break;
        }
    }
    closedir(dir);
    if (!found) errno = ENOENT;
    return found;
}

// True when the path of the link names the very file the process runs.
bool names_running_file(PID pid, std::string_view link) {
    char path[48];
    proc_path(pid, "exe", path);
    struct stat running {};
    struct stat named {};
    return fstatat(proc_dir_fd(), path, &running, 0) == 0 &&
           stat(std::string(link).c_str(), &named) == 0 && running.st_dev == named.st_dev &&
           running.st_ino == named.st_ino;
}

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct Names {
    std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>> ids;
    std::vector<const std::string*> texts{nullptr};
};

Names& names() {
    static Names n;
    return n;
}

// The arguments of /proc/PID/cmdline, NUL-separated, or empty.
std::string read_cmdline(PID pid) {
    char text[8192];
    ssize_t n = read_proc_file(pid, "cmdline", text, sizeof text);
    return n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
}

// Another user's process hides its exe link: the first word of its command
// line when that is a path, else the kernel's name for it.
std::uint32_t hidden_exe(PID pid, std::string_view comm) {
    std::string cmdline = read_cmdline(pid);
    std::string_view first = std::string_view(cmdline).substr(0, cmdline.find('\0'));
    return host_name_id(first.starts_with('/') ? first : comm);
}

// A process whose main thread has ended shows that thread as a zombie while
// its other threads run on.
bool is_zombie(const ProcStat& f) { return f.state == 'Z' && f.threads <= 1; }

bool runs_no_executable(const ProcStat& f) {
    return is_zombie(f) || (f.flags & kKernelThread) != 0;
}

// 2 on a pseudo-terminal, 0 on any other terminal (a virtual console), 4 with none.
ULONG process_type(long ttyNr) {
    if (ttyNr == 0) return PT_DETACHED;
    return proc_on_pseudo_terminal(ttyNr) ? PT_WINDOWABLEVIO : PT_FULLSCREEN;
}

// The pid a /proc entry names, or 0 for the entries that are not processes.
PID entry_pid(const char* name) {
    if (*name < '1' || *name > '9') return 0;
    char* end = nullptr;
    unsigned long v = std::strtoul(name, &end, 10);
    return *end == '\0' && v <= 0x7FFFFFFFUL ? static_cast<PID>(v) : 0;
}

// Calls `visit` with the pid of each process entry of /proc, in its order.
template <typename Visit>
void for_each_pid(Visit visit) {
    if (proc_dir_fd() < 0) return;
    DIR* dir = fdopendir(dup(proc_dir_fd()));
    if (dir == nullptr) return;
    // The copy shares its reading position with the kept /proc.
    rewinddir(dir);
    while (dirent* e = readdir(dir)) {
        if (PID pid = entry_pid(e->d_name); pid != 0) visit(pid);
    }
    closedir(dir);
}

}  // namespace

std::uint32_t host_name_id(std::string_view text) {
    Names& n = names();
    auto it = n.ids.find(text);
    if (it != n.ids.end()) return it->second;
    auto id = static_cast<std::uint32_t>(n.texts.size());
    it = n.ids.emplace(std::string(text), id).first;
    n.texts.push_back(&it->first);
    return id;
}

const std::string& host_name(std::uint32_t id) {
    static const std::string none;
    const Names& n = names();
    return id == 0 || id >= n.texts.size() ? none : *n.texts[id];
}

namespace {

HostProcess process_of_stat(PID pid, const ProcStat& f) {
    HostProcess p;
    p.pid = pid;
    p.ppid = static_cast<PID>(f.ppid);
    p.type = static_cast<BYTE>(process_type(f.ttyNr));
    p.threads = static_cast<USHORT>(std::clamp(f.threads, 1L, long{kMostThreadRecords}));
    p.startTime = f.startTime;
    p.comm = host_name_id(f.comm);
    p.session = static_cast<PID>(f.session);
    p.exeKnown = runs_no_executable(f);
    return p;
}

}  // namespace

std::vector<HostProcess> host_scan_processes() {
    std::vector<HostProcess> out;
    for_each_pid([&out](PID pid) {
        ProcStatText text;
        ProcStat f;
        // A process that ends while the table is read is left out.
        if (proc_read_stat(pid, text, &f)) out.push_back(process_of_stat(pid, f));
    });
    auto byPid = [](const HostProcess& a, const HostProcess& b) { return a.pid < b.pid; };
    // /proc lists processes in pid order already.
    if (!std::is_sorted(out.begin(), out.end(), byPid)) std::sort(out.begin(), out.end(), byPid);
    return out;
}

void host_process_executable(HostProcess* p) {
    p->exeKnown = true;
    LinkText text;
    std::string_view link;
    if (exe_link(p->pid, text, &link)) {
        p->exeLink = host_name_id(link);
        // A binary replaced or deleted while it runs is still the program it
        // ran; a binary really named so keeps its name.
        if (link.ends_with(kDeleted) && !names_running_file(p->pid, link))
            link.remove_suffix(kDeleted.size());
        p->exe = host_name_id(link);
        return;
    }
    // A path longer than the kernel hands out is told like a hidden one.
    if (errno != EACCES && errno != EPERM && errno != ENAMETOOLONG) return;
    // A hidden link says nothing of the process: its stat tells whether it is
    // the one that was read and what it is called.
    ProcStatText stat;
    ProcStat f;
    if (!proc_read_stat(p->pid, stat, &f) || f.startTime != p->startTime ||
        runs_no_executable(f)) {
        return;
    }
    p->exe = hidden_exe(p->pid, f.comm);
}

std::vector<PID> host_running_pids() {
    std::vector<PID> out;
    for_each_pid([&out](PID pid) { out.push_back(pid); });
    return out;
}

bool host_read_process(PID pid, HostProcess* p) {
    ProcStatText text;
    ProcStat f;
    if (!proc_read_stat(pid, text, &f) || is_zombie(f)) return false;
    *p = process_of_stat(pid, f);
    return true;
}

bool host_process_start_time(PID pid, unsigned long long* startTime) {
    ProcStatText text;
    ProcStat f;
    if (!proc_read_stat(pid, text, &f) || is_zombie(f)) return false;
    *startTime = f.startTime;
    return true;
}

bool host_process_exe_link_is(PID pid, std::string_view link) {
    LinkText text;
    std::string_view now;
    return exe_link(pid, text, &now) && now == link;
}

std::string host_process_cmdline(PID pid) { return read_cmdline(pid); }

bool host_process_link(PID pid, const char* file, std::string* out) {
    return read_link(pid, file, out);
}
