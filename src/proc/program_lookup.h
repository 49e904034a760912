// Lookups in the snapshot: the processes that run an executable, and a
// process by its id.
#pragma once

#include "proc/process_snapshot.h"

// 0 when the shorter string is the tail of the longer; else the difference of
// the first differing bytes from the ends (name byte minus module byte).
int tail_compare(const char* modulePath, const char* name);

// True when `name` is the whole module path or a tail of it that starts at a
// path component: right after a separator (\ or /), or with one of its own.
bool exename_matches(const char* modulePath, const char* name);

// The next process after `*record` (from the first when it is null) that runs
// `name`, as find_program_by_exename matches: 0 with *record set to it and the
// outputs written; 2 when there is none; 87 for a null snapshot, name or
// record, or an empty name. Visiting every instance so costs one walk.
APIRET find_next_program(const ProcessSnapshot* snapshot, const char* name, const QSPREC** record,
                         ULONG* pid, ULONG* parentPid, BYTE* type);

// The `occurrence`-th process (from 0, in snapshot order) that runs `name`
// (exename_matches), as its executable or as the script its interpreter runs.
// 0 with the outputs written; 2 when there are fewer matches; 87 for a null
// snapshot or a null or empty name.
APIRET find_program_by_exename(const ProcessSnapshot* snapshot, const char* name, ULONG occurrence,
                               ULONG* pid, ULONG* parentPid, BYTE* type);

// 0 with `entry` filled when given; 2 when no record has the id; 87 for a
// null snapshot or the id 0.
APIRET find_process_by_pid(const ProcessSnapshot* snapshot, ULONG pid, ProcessEntry* entry);
