// The process status snapshot: a still picture of every process, in the
// record format of the process-status service, and one process described.
#pragma once

#include "platform/os2.h"

struct ProcessSnapshot {
    BYTE* buffer;      // the status buffer as the service wrote it; null until filled
    ULONG bufferSize;  // the size the next query allocates; grows, never shrinks
};

struct ProcessEntry {
    ULONG pid;
    ULONG parentPid;
    ULONG type;  // 1 a DOS session, 2 a windowed text-mode process
    ULONG session;  // the session it runs in, 0 when the system does not tell
};

constexpr ULONG kSnapshotSizeStep = 16384;

// Creates the snapshot and takes the first picture. Once *snapshot is set it
// belongs to the caller, also when the picture fails.
APIRET proc_snapshot_create(ProcessSnapshot** snapshot);
// Takes the picture again; on failure the previous one stays.
APIRET proc_snapshot_refresh(ProcessSnapshot* snapshot);
APIRET proc_snapshot_free(ProcessSnapshot* snapshot);

// Calls the process-status service into `buffer`; its code unchanged.
APIRET query_process_status(PVOID buffer, ULONG size);

// The same for the one process `pid` (its record alone, or none when it is
// not running); ERROR_INVALID_FUNCTION where the service cannot be asked so.
APIRET query_one_process_status(ULONG pid, PVOID buffer, ULONG size);

void proc_entry_fill(const QSPREC* record, ProcessEntry* entry);

// The process records in service order: the first, and the one after
// `record`; null at the end marker or where a record would leave the buffer.
const QSPREC* snapshot_first(const ProcessSnapshot* snapshot);
const QSPREC* snapshot_next(const ProcessSnapshot* snapshot, const QSPREC* record);
