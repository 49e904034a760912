// Own-session discovery: the nearest ancestor that owns a window-list entry.
#pragma once

#include "proc/process_snapshot.h"

// Starting with `startPid`, the first process up the parent chain that owns an
// entry of `entries`; when the chain ends, leaves the snapshot or loops, the
// owner of the entry whose window WINDOWID names (a terminal multiplexer's
// session); 0 when there is none.
ULONG find_session_pid(const ProcessSnapshot* snapshot, ULONG startPid, const SWENTRY* entries,
                       ULONG count);
