// Reading and positioning a file held in memory.
#include "platform/common/memory_file.h"

#include <algorithm>
#include <cstring>

// Serves reads and seeks on bytes in memory through one shared position, which a read advances by
// what it copied and a successful seek replaces.
APIRET memory_file_read(MemoryFile& file, PVOID buffer, ULONG size, PULONG actual) {
    if (actual == nullptr || (buffer == nullptr && size > 0)) return ERROR_INVALID_PARAMETER;
    auto length = static_cast<std::int64_t>(file.bytes.size());
    // A seek may have left the position past the end; the clamp at 0 makes that a read of 0 bytes.
    // With 10 bytes and position 8, a request for 5 copies 2.
    std::int64_t n = std::min<std::int64_t>(size, std::max<std::int64_t>(length - file.pos, 0));
    if (n > 0) std::memcpy(buffer, file.bytes.data() + file.pos, static_cast<std::size_t>(n));
    file.pos += n;
    *actual = static_cast<ULONG>(n);
    return NO_ERROR;
}

APIRET memory_file_seek(MemoryFile& file, LONG distance, ULONG method, PULONG newPos) {
    std::int64_t base = 0;
    if (method == FILE_CURRENT) {
        base = file.pos;
    } else if (method == FILE_END) {
        base = static_cast<std::int64_t>(file.bytes.size());
    } else if (method != FILE_BEGIN) {
        return ERROR_INVALID_FUNCTION;
    }
    // Summed in 64 bits so that the range checks see the true result before the position changes.
    std::int64_t pos = base + distance;
    if (pos < 0) return ERROR_NEGATIVE_SEEK;
    if (pos > 0xFFFFFFFFLL) return ERROR_INVALID_PARAMETER;
    file.pos = pos;
    if (newPos != nullptr) *newPos = static_cast<ULONG>(pos);
    return NO_ERROR;
}
