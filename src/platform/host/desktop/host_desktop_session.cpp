// The terminal-session mapping from /proc: a window owner's children, their
// WINDOWID and whether they lead a session on a pseudo-terminal.
#include "platform/host/desktop/host_desktop_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "platform/common/proc_stat.h"
#include "platform/host/process/host_process.h"

namespace {

// What can be read of `path`; false when it cannot be opened. A process may
// end while its files are read: what was read until then is kept.
bool read_file(const std::string& path, std::string* text) {
    text->clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) {
        text->append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    return true;
}

std::string read_file(const std::string& path) {
    std::string text;
    read_file(path, &text);
    return text;
}

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// The numeric names in `path`.
std::vector<PID> numbered_entries(const std::string& path) {
    std::vector<PID> out;
    DirHandle dir(opendir(path.c_str()));
    if (!dir) return out;
    while (dirent* e = readdir(dir.get())) {
        char* end = nullptr;
        unsigned long n = std::strtoul(e->d_name, &end, 10);
        if (end != e->d_name && *end == '\0') out.push_back(static_cast<PID>(n));
    }
    return out;
}

// What a child's stat tells of its place: its parent, its session, its terminal.
struct StatFields {
    PID ppid = 0;
    PID session = 0;
    long ttyNr = 0;
};

bool read_stat(PID pid, StatFields* out) {
    ProcStatText text;
    ProcStat f;
    if (!proc_read_stat(pid, text, &f)) return false;
    *out = {static_cast<PID>(f.ppid), static_cast<PID>(f.session), f.ttyNr};
    return true;
}

// Adds the children that thread `task` of `owner` started; false when the
// kernel keeps no such list.
bool add_task_children(PID owner, PID task, std::vector<PID>* out) {
    std::string text;
    std::string path = "/proc/" + std::to_string(owner) + "/task/" + std::to_string(task);
    if (!read_file(path + "/children", &text)) return false;
    std::istringstream in(text);
    for (PID c; in >> c;) out->push_back(c);
    return true;
}

// Children from the kernel's per-thread lists, else from a scan of /proc.
std::vector<PID> children_in_tasks(PID owner) {
    std::vector<PID> tasks = numbered_entries("/proc/" + std::to_string(owner) + "/task/");
    std::vector<PID> out;
    bool listed = false;
    for (PID t : tasks) listed = add_task_children(owner, t, &out) || listed;
    if (listed) return out;
    for (PID p : numbered_entries("/proc")) {
        StatFields s;
        if (read_stat(p, &s) && s.ppid == owner) out.push_back(p);
    }
    return out;
}

unsigned long window_id_of(PID pid) {
    std::string env = read_file("/proc/" + std::to_string(pid) + "/environ");
    std::string_view rest(env);
    constexpr std::string_view key = "WINDOWID=";
    while (!rest.empty()) {
        std::string_view var = rest.substr(0, rest.find('\0'));
        if (var.substr(0, key.size()) == key) {
            std::string digits(var.substr(key.size()));
            return std::strtoul(digits.c_str(), nullptr, 10);
        }
        rest.remove_prefix(std::min(rest.size(), var.size() + 1));
    }
    return 0;
}

ShellChild shell_child(PID c, const StatFields& s) {
    ShellChild child;
    child.pid = c;
    child.windowId = window_id_of(c);
    child.leadsPty = s.session == c && proc_on_pseudo_terminal(s.ttyNr);
    return child;
}

// A terminal server may run hundreds of threads, each with a children file
// of its own; the process table just read names the few candidates at once,
// and each one's stat tells whether it is a child still. A child that took
// the pid of a process of that reading is not among them: the main thread's
// own list, where most programs start their children, adds it.
std::vector<ShellChild> shell_children(PID owner) {
    std::vector<ShellChild> out;
    std::vector<PID> candidates;
    if (host_listed_children(owner, &candidates)) {
        add_task_children(owner, owner, &candidates);
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        for (PID c : candidates) {
            StatFields s;
            if (read_stat(c, &s) && s.ppid == owner) out.push_back(shell_child(c, s));
        }
        return out;
    }
    for (PID c : children_in_tasks(owner)) {
        StatFields s;
        out.push_back(shell_child(c, read_stat(c, &s) ? s : StatFields{}));
    }
    return out;
}

}  // namespace

PID terminal_shell(PID owner, unsigned long window, ChildrenCache* cache) {
    if (owner == 0) return 0;
    auto found = cache->find(owner);
    if (found == cache->end()) found = cache->emplace(owner, shell_children(owner)).first;
    const std::vector<ShellChild>& children = found->second;
    PID leader = 0;
    int leaders = 0;
    for (const ShellChild& c : children) {
        if (c.windowId != 0 && c.windowId == window) return c.pid;
        if (c.leadsPty) {
            leader = c.pid;
            ++leaders;
        }
    }
    return leaders == 1 ? leader : 0;
}
