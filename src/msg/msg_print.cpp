// msg_print: a message with its inserts, to standard output for code 0
// (without its final CR LF) and to standard error for any other code.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "msg/message_state.h"

namespace {

using PrintBuffer = std::array<char, 2048>;

// The highest n of the %n in `text`; the scan ends at a "%" without a digit.
ULONG highest_placeholder(const char* text) {
    ULONG highest = 0;
    for (const char* p = std::strchr(text, '%'); p != nullptr && p[1] >= '0' && p[1] <= '9';
         p = std::strchr(p + 1, '%')) {
        highest = std::max(highest, static_cast<ULONG>(p[1] - '0'));
    }
    return highest;
}

// Fetches the message into `buffer` as a zero-terminated text of at most 2047
// characters, ending where the facility says it ends.
void fetch(ULONG number, const char* const* inserts, ULONG count, PrintBuffer& buffer) {
    ULONG length = 0;
    // The facility only reads the insert table.
    DosGetMessage(const_cast<PCHAR*>(inserts), count, buffer.data(), buffer.size() - 1, number,
                  message_state().fileName, &length);
    buffer[length] = '\0';
}

}  // namespace

APIRET msg_print_inserts(ULONG number, APIRET code, const char* const* inserts, ULONG count) {
    if (!message_state().initialised) {
        std::printf("internal error: message system not initialized.\n");
        return 1;
    }
    HFILE handle = code == 0 ? HF_STDOUT : HF_STDERR;
    PrintBuffer buffer{};
    fetch(number, nullptr, 0, buffer);
    // A text may name more inserts than the caller gave; those stay as stored.
    ULONG wanted = std::min(highest_placeholder(buffer.data()), inserts != nullptr ? count : 0);
    if (wanted > 0) fetch(number, inserts, wanted, buffer);
    std::size_t length = std::strlen(buffer.data());
    if (code == 0 && length >= 2) length -= 2;
    ULONG written = 0;
    DosWrite(handle, buffer.data(), static_cast<ULONG>(length), &written);
    return code;
}
