// Own-session discovery: climbs the parent chain to a window-list owner.
#include "proc/session_discovery.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "proc/program_lookup.h"

namespace {

bool owns_entry(ULONG pid, const SWENTRY* entries, ULONG count) {
    for (ULONG i = 0; i < count; ++i) {
        if (entries[i].swctl.idProcess == pid) return true;
    }
    return false;
}

// Reused process ids can make the recorded parents form a cycle: a chain
// that comes back to a process it has passed is one. The chain is short, so
// it is kept as it is walked, and no process is looked up twice.
struct Chain {
    std::vector<ULONG> passed;
    bool enter(ULONG pid) {
        if (std::find(passed.begin(), passed.end(), pid) != passed.end()) return false;
        passed.push_back(pid);
        return true;
    }
};

// Inside a terminal multiplexer (tmux, screen) the chain of parents ends at
// the multiplexer, which owns no window; the terminal that shows the session
// is then the window named by WINDOWID, which the multiplexer hands on.
ULONG owner_of_window_id(const SWENTRY* entries, ULONG count) {
    const char* id = std::getenv("WINDOWID");
    if (id == nullptr || *id == '\0') return 0;
    char* end = nullptr;
    unsigned long window = std::strtoul(id, &end, 10);
    if (*end != '\0' || window == 0) return 0;
    for (ULONG i = 0; i < count; ++i) {
        if (entries[i].swctl.hwnd == window) return entries[i].swctl.idProcess;
    }
    return 0;
}

// The walk up the parent chain.
ULONG ancestor_owner(const ProcessSnapshot* snapshot, ULONG startPid, const SWENTRY* entries,
                     ULONG count) {
    if (owns_entry(startPid, entries, count)) return startPid;
    Chain chain;
    for (ULONG current = startPid; chain.enter(current);) {
        ProcessEntry entry;
        if (find_process_by_pid(snapshot, current, &entry) != NO_ERROR) return 0;
        if (entry.parentPid == 0) return 0;
        if (owns_entry(entry.parentPid, entries, count)) return entry.parentPid;
        current = entry.parentPid;
    }
    return 0;
}

}  // namespace

// The owner of the entry of the session `session` that a text-mode
// process runs in: the parent of the session's leader (the terminal whose
// child leads it), when that owns an entry.
ULONG session_leader_owner(const ProcessSnapshot* snapshot, ULONG session, const SWENTRY* entries,
                           ULONG count) {
    ProcessEntry leader;
    if (session == 0 || find_process_by_pid(snapshot, session, &leader) != NO_ERROR ||
        (leader.type & 0xFF) != PROG_WINDOWABLEVIO || leader.session != session) {
        return 0;
    }
    return owns_entry(leader.parentPid, entries, count) ? leader.parentPid : 0;
}

ULONG find_text_session_owner(const ProcessSnapshot* snapshot, ULONG pid, const SWENTRY* entries,
                              ULONG count) {
    ProcessEntry target;
    if (find_process_by_pid(snapshot, pid, &target) != NO_ERROR) return 0;
    Chain chain;
    for (ULONG current = pid; chain.enter(current);) {
        ProcessEntry entry;
        if (find_process_by_pid(snapshot, current, &entry) != NO_ERROR) break;
        if ((entry.type & 0xFF) != PROG_WINDOWABLEVIO || entry.parentPid == 0) break;
        if (owns_entry(entry.parentPid, entries, count)) return entry.parentPid;
        current = entry.parentPid;
    }
    // A process whose parent has gone (started with "&" in a subshell) is
    // still of its terminal's session.
    if ((target.type & 0xFF) != PROG_WINDOWABLEVIO) return 0;
    return session_leader_owner(snapshot, target.session, entries, count);
}

ULONG find_session_pid(const ProcessSnapshot* snapshot, ULONG startPid, const SWENTRY* entries,
                       ULONG count) {
    ULONG owner = ancestor_owner(snapshot, startPid, entries, count);
    return owner != 0 ? owner : owner_of_window_id(entries, count);
}
