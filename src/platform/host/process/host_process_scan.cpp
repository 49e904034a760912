// Reading the host's process table from /proc: one stat file per process,
// and the exe link of those whose name is asked for.
#include "platform/host/process/host_process_scan.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "platform/host/process/host_proc_reader.h"

namespace {

// The kernel's own threads (PF_KTHREAD in the flags) run no executable.
constexpr unsigned long kKernelThread = 0x00200000;
constexpr std::string_view kDeleted = " (deleted)";
// Process records count threads in 16 bits.
constexpr long kMostThreadRecords = 0xFFFF;

// The exe link of the process; once its main thread has ended, that of a
// thread still running.
bool exe_link(PID pid, ProcLinkText& link, std::string_view* out) {
    if (host_proc_link(pid, "exe", link, out)) return true;
    if (errno != ENOENT) return false;
    bool found = false;
    host_proc_numbers(pid, [&](PID task) {
        char file[48];
        std::snprintf(file, sizeof file, "task/%u/exe", task);
        found = found || host_proc_link(pid, file, link, out);
    });
    if (!found) errno = ENOENT;
    return found;
}

// True when the path of the link names the very file the process runs.
bool names_running_file(PID pid, std::string_view link) {
    char path[48];
    std::snprintf(path, sizeof path, "%u/exe", pid);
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

// Another user's process hides its exe link: the first word of its command
// line when that is a path, else the kernel's name for it.
std::uint32_t hidden_exe(PID pid, std::string_view comm) {
    std::string cmdline = host_proc_cmdline(pid);
    std::string_view first = std::string_view(cmdline).substr(0, cmdline.find('\0'));
    return host_name_id(first.starts_with('/') ? first : comm);
}

bool runs_no_executable(const ProcStat& f) {
    return host_proc_is_zombie(f) || (f.flags & kKernelThread) != 0;
}

// 2 on a pseudo-terminal, 0 on any other terminal (a virtual console), 4 with none.
ULONG process_type(long ttyNr) {
    if (ttyNr == 0) return PT_DETACHED;
    return proc_on_pseudo_terminal(ttyNr) ? PT_WINDOWABLEVIO : PT_FULLSCREEN;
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
    host_proc_numbers(0, [&out](PID pid) {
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
    ProcLinkText text;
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
    if (!proc_read_stat(p->pid, stat, &f) || f.startTime != p->startTime || runs_no_executable(f)) {
        return;
    }
    p->exe = hidden_exe(p->pid, f.comm);
}

bool host_read_process(PID pid, HostProcess* p) {
    ProcStatText text;
    ProcStat f;
    if (!proc_read_stat(pid, text, &f) || host_proc_is_zombie(f)) return false;
    *p = process_of_stat(pid, f);
    return true;
}

bool host_process_exe_link_is(PID pid, std::string_view link) {
    ProcLinkText text;
    std::string_view now;
    return exe_link(pid, text, &now) && now == link;
}
