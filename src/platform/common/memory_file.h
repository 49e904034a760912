// A file whose bytes are held in memory, read and positioned as DosRead and
// DosSetFilePtr do: the backends present system files this way.
#pragma once

#include <cstdint>
#include <string>

#include "platform/os2.h"

struct MemoryFile {
    std::string bytes;
    std::int64_t pos = 0;
};

APIRET memory_file_read(MemoryFile& file, PVOID buffer, ULONG size, PULONG actual);
APIRET memory_file_seek(MemoryFile& file, LONG distance, ULONG method, PULONG newPos);
