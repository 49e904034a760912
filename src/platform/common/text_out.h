// Handing a text of any length to a caller's buffer, as the calls that
// answer with a length do.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/os2.h"

// Writes at most cb - 1 bytes of `text` and a NUL to `out` (nothing when cb
// is 0 or out is null); returns the whole length.
inline ULONG text_out(std::string_view text, ULONG cb, PCHAR out) {
    if (cb > 0 && out != nullptr) {
        std::size_t n = std::min<std::size_t>(text.size(), cb - 1);
        std::memcpy(out, text.data(), n);
        out[n] = '\0';
    }
    return static_cast<ULONG>(text.size());
}
