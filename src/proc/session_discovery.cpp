// Own-session discovery: climbs the parent chain to a window-list owner.
#include "proc/session_discovery.h"

#include "proc/program_lookup.h"

namespace {

bool owns_entry(ULONG pid, const SWENTRY* entries, ULONG count) {
    for (ULONG i = 0; i < count; ++i) {
        if (entries[i].swctl.idProcess == pid) return true;
    }
    return false;
}

ULONG process_count(const ProcessSnapshot* snapshot) {
    ULONG n = 0;
    for (const QSPREC* r = snapshot_first(snapshot); r != nullptr; r = snapshot_next(snapshot, r)) {
        ++n;
    }
    return n;
}

}  // namespace

ULONG find_session_pid(const ProcessSnapshot* snapshot, ULONG startPid, const SWENTRY* entries,
                       ULONG count) {
    if (owns_entry(startPid, entries, count)) return startPid;
    // Reused process ids can make the recorded parents form a cycle; a chain
    // longer than the snapshot has processes must be one.
    ULONG steps = process_count(snapshot);
    ULONG current = startPid;
    for (ULONG step = 0; step < steps; ++step) {
        ProcessEntry entry;
        if (find_process_by_pid(snapshot, current, &entry) != NO_ERROR) return 0;
        if (entry.parentPid == 0) return 0;
        if (owns_entry(entry.parentPid, entries, count)) return entry.parentPid;
        current = entry.parentPid;
    }
    return 0;
}
