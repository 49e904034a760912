// Own-session discovery: the nearest ancestor that owns a window-list entry.
#pragma once

#include "proc/process_snapshot.h"

// Starting with `startPid`, the first process up the parent chain that owns an
// entry of `entries`; 0 when the chain ends, leaves the snapshot or loops.
ULONG find_session_pid(const ProcessSnapshot* snapshot, ULONG startPid, const SWENTRY* entries,
                       ULONG count);
