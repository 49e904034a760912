// Own-session discovery: the nearest ancestor that owns a window-list entry.
#pragma once

#include "proc/process_snapshot.h"

// Starting with `startPid`, the first process up the parent chain that owns an
// entry of `entries`; when the chain ends, leaves the snapshot or loops, the
// owner of the entry whose window WINDOWID names (a terminal multiplexer's
// session); 0 when there is none.
ULONG find_session_pid(const ProcessSnapshot* snapshot, ULONG startPid, const SWENTRY* entries,
                       ULONG count);

// The process whose entry stands for the text-mode session of `pid`: up the
// chain of windowed text-mode processes from `pid`, the first parent that
// owns an entry (the terminal, or the command window, that shows them all);
// else the parent of the leader of the session `pid` runs in, when that owns
// an entry; 0 when there is none.
ULONG find_text_session_owner(const ProcessSnapshot* snapshot, ULONG pid, const SWENTRY* entries,
                              ULONG count);
