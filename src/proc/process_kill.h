// Process termination: the plain kill, and the forced one where it is refused.
#pragma once

#include <vector>

#include "platform/os2.h"
#include "proc/process_snapshot.h"

// 0 when the process was killed either way; else the code of the plain kill.
// Prints its own progress and failure lines.
APIRET kill_program(ULONG pid);

// True while the process `pid` runs, asked of the status service for that
// one process.
bool process_running(ULONG pid);

// True for the tool's own process and, in a PM copy of the tool, for the
// copy of the tool that started it: the tool never signals either.
bool is_own_process(const ProcessSnapshot* snapshot, ULONG pid);

// The processes of one command's kill, each signalled once; they are
// waited for together at the end.
struct KillBatch {
    std::vector<ULONG> signalled;  // each asked to end, not yet seen gone
    std::vector<ULONG> asked;      // every pid asked for, once
    APIRET failed = NO_ERROR;      // the code of the first failure
};

// Asks the process to end now (kill_program's road); a refusal is reported
// and kept as the batch's failure, a process that has gone meanwhile counts
// as ended.
void kill_begin(KillBatch& batch, ULONG pid);

// Waits for the signalled processes together, up to 5 s in all, kills those
// still there by force, and waits for them again. 0 when every one has gone,
// else the code of the first failure.
APIRET kill_finish(KillBatch& batch);
