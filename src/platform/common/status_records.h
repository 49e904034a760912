// The process-status buffer in our record layout: a pointer record, each
// process record directly followed by its thread records, and an end record.
#pragma once

#include <cstdint>

#include "platform/os2.h"

struct StatusProcess {
    ULONG pid;
    ULONG ppid;
    ULONG type;
    USHORT hMte;
    USHORT threads;
    ULONG session = 0;
};

// The pointer record and the end record; every process adds its own size.
constexpr std::uint64_t kStatusFrameSize = sizeof(QSPTRREC) + sizeof(QSPREC);
constexpr std::uint64_t status_process_size(std::uint64_t threads) {
    return sizeof(QSPREC) + sizeof(QSTREC) * threads;
}

// Writes the pointer record; returns where the first process record goes.
BYTE* status_begin(BYTE* buffer);
// Writes one process record and its thread records; returns where the next goes.
BYTE* status_put_process(BYTE* at, const StatusProcess& process);
void status_end(BYTE* at);
