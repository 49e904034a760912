// The terminal-session mapping from /proc: a window owner's children, their
// WINDOWID and whether they lead a session on a pseudo-terminal.
#include "platform/host/host_desktop_session.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/host/desktop_interface.h"
#include "platform/host/host_proc_reader.h"
#include "platform/host/host_process.h"

namespace {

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

unsigned long window_id_of(PID pid) {
    std::string env;
    host_proc_text(pid, "environ", &env);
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

bool leads_pty(PID c, const StatFields& s) {
    return s.session == c && proc_on_pseudo_terminal(s.ttyNr);
}

// A child that has ended leads no session.
bool leads_pty(ShellChild& c) {
    if (!c.statRead) {
        StatFields s;
        c.leadsPty = read_stat(c.pid, &s) && leads_pty(c.pid, s);
        c.statRead = true;
    }
    return c.leadsPty;
}

unsigned long window_id(ShellChild& c) {
    if (!c.windowIdRead) c.windowId = window_id_of(c.pid);
    c.windowIdRead = true;
    return c.windowId;
}

void add_children(const std::vector<PID>& found, OwnerChildren* out) {
    for (PID c : found) out->children.push_back(ShellChild{.pid = c});
}

// Without a reading, the main thread's list comes first: where it names two
// session leaders already, no further child changes the answer for a window
// that no WINDOWID can name.
void add_main_thread_children(PID owner, OwnerChildren* out) {
    std::vector<PID> found;
    out->listed = host_proc_children(owner, owner, &found);
    add_children(found, out);
}

// The children in the other threads' lists, else, where the kernel keeps no
// such lists, those of a scan of /proc.
void add_other_threads_children(PID owner, OwnerChildren* out) {
    std::vector<PID> found;
    host_proc_numbers(owner, [&](PID task) {
        if (task != owner) out->listed = host_proc_children(owner, task, &found) || out->listed;
    });
    if (!out->listed) {
        host_proc_numbers(0, [&](PID p) {
            StatFields s;
            if (read_stat(p, &s) && s.ppid == owner) found.push_back(p);
        });
    }
    add_children(found, out);
    out->whole = true;
}

// A terminal server may run hundreds of threads, each with a children file
// of its own; the process table just read names the few candidates at once,
// and each one's stat tells whether it is a child still. A child that took
// the pid of a process of that reading is not among them: the main thread's
// own list, where most programs start their children, adds it.
bool children_of_reading(PID owner, OwnerChildren* out) {
    std::vector<PID> candidates;
    if (!host_listed_children(owner, &candidates)) return false;
    host_proc_children(owner, owner, &candidates);
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (PID c : candidates) {
        StatFields s;
        if (read_stat(c, &s) && s.ppid == owner)
            out->children.push_back({.pid = c, .leadsPty = leads_pty(c, s), .statRead = true});
    }
    out->whole = true;
    return true;
}

// Whether two of the children read so far lead a session, as far as their
// stats need to be read to tell.
bool two_leaders(OwnerChildren& known) {
    int count = 0;
    for (ShellChild& c : known.children) {
        if (leads_pty(c) && ++count == 2) return true;
    }
    return false;
}

// WINDOWID holds an X window id, whose top three bits are 0: it never names
// a Wayland window.
bool nameable(unsigned long window) { return (window & DESKTOP_WAYLAND_HANDLE) == 0; }

}  // namespace

PID terminal_shell(PID owner, unsigned long window, ChildrenCache* cache) {
    if (owner == 0) return 0;
    auto found = cache->find(owner);
    if (found == cache->end()) {
        found = cache->emplace(owner, OwnerChildren{}).first;
        if (!children_of_reading(owner, &found->second))
            add_main_thread_children(owner, &found->second);
    }
    OwnerChildren& known = found->second;
    if (!nameable(window) && two_leaders(known)) return 0;
    if (!known.whole) add_other_threads_children(owner, &known);
    PID leader = 0;
    int count = 0;
    for (ShellChild& c : known.children) {
        if (nameable(window) && window_id(c) != 0 && window_id(c) == window) return c.pid;
        if (leads_pty(c)) {
            leader = c.pid;
            ++count;
        }
    }
    return count == 1 ? leader : 0;
}
