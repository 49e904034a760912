// The process status snapshot: a still picture of every process, in the
// record format of the process-status service, and one process described.
#pragma once

#include <vector>

#include "platform/os2.h"

// A process asked for by itself: its entry, or that it was not running.
struct SingleProcess {
    ULONG pid;
    bool running;
    ULONG parentPid;
    ULONG type;
    ULONG session;
    HMODULE module;  // what its record names it running; 0 for none
};

struct ProcessSnapshot {
    BYTE* buffer;      // the status buffer as the service wrote it; null until filled
    ULONG bufferSize;  // the size the next query allocates; grows, never shrinks
    // Opened without a picture: that of every process is taken by the first
    // walk, and a process looked up by id before it is asked for alone.
    bool deferred = false;
    std::vector<SingleProcess> singles;
};

struct ProcessEntry {
    ULONG pid;
    ULONG parentPid;
    ULONG type;     // 1 a DOS session, 2 a windowed text-mode process
    ULONG session;  // the session it runs in, 0 when the system does not tell
};

constexpr ULONG kSnapshotSizeStep = 16384;

// Creates the snapshot and takes the first picture. Once *snapshot is set it
// belongs to the caller, also when the picture fails.
APIRET proc_snapshot_create(ProcessSnapshot** snapshot);
// Takes the picture again; on failure the previous one stays.
APIRET proc_snapshot_refresh(ProcessSnapshot* snapshot);
APIRET proc_snapshot_free(ProcessSnapshot* snapshot);

// Creates the snapshot without the picture of every process, which costs a
// look at each: the first walk takes it. The service is asked for the tool's
// own process at once, so that a service that fails, fails here; one that
// reports every process or none gives the whole picture now.
APIRET proc_snapshot_open(ProcessSnapshot** snapshot);

// The process `pid` as the snapshot sees it: from the picture once there is
// one, else asked of the service for that process alone, once. 0 with
// `entry` filled; 2 when it is not running.
APIRET snapshot_process(const ProcessSnapshot* snapshot, ULONG pid, ProcessEntry* entry);

// The module handle of the process `pid` (0 when it runs none or is not
// running), found as snapshot_process finds the process.
HMODULE snapshot_module(const ProcessSnapshot* snapshot, ULONG pid);

// Calls the process-status service into `buffer`; its code unchanged.
APIRET query_process_status(PVOID buffer, ULONG size);

// The same for the one process `pid` (its record alone, or none when it is
// not running); ERROR_INVALID_FUNCTION where the service cannot be asked so.
APIRET query_one_process_status(ULONG pid, PVOID buffer, ULONG size);

void proc_entry_fill(const QSPREC* record, ProcessEntry* entry);

// Asks the service for the one process `pid` (query_one_process_status) and
// reads its record; the service's code.
APIRET query_single_process(ULONG pid, SingleProcess* out);

// The process records in service order: the first (taking a deferred
// picture), and the one after `record`; null at the end marker or where a
// record would leave the buffer.
const QSPREC* snapshot_first(const ProcessSnapshot* snapshot);
const QSPREC* snapshot_next(const ProcessSnapshot* snapshot, const QSPREC* record);
