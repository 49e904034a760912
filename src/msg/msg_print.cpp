// msg_print: a message with its inserts, to standard output for code 0
// (without its final CR LF) and to standard error for any other code. The
// catalogue's text is CP850 and converted for the console; the inserts come
// from the command line or the system in the locale's own character set and
// are written as they are.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "msg/message_state.h"
#include "platform/common/text_pieces.h"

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

// Fetches the message without inserts into `buffer` as a zero-terminated text
// of at most 2047 characters, ending where the facility says it ends.
void fetch(ULONG number, PrintBuffer& buffer) {
    ULONG length = 0;
    DosGetMessage(nullptr, 0, buffer.data(), buffer.size() - 1, number, message_state().fileName,
                  &length);
    buffer[length] = '\0';
}

// Keeps the first `limit` bytes of the pieces.
void cut_to(std::vector<TextPiece>& pieces, std::size_t limit) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (total + pieces[i].text.size() >= limit) {
            pieces[i].text = pieces[i].text.substr(0, limit - total);
            pieces.resize(i + 1);
            return;
        }
        total += pieces[i].text.size();
    }
}

std::size_t length_of(const std::vector<TextPiece>& pieces) {
    std::size_t total = 0;
    for (const TextPiece& piece : pieces) total += piece.text.size();
    return total;
}

}  // namespace

APIRET msg_print_inserts(ULONG number, APIRET code, const char* const* inserts, ULONG count) {
    if (!message_state().initialised) {
        std::printf("internal error: message system not initialized.\n");
        return 1;
    }
    HFILE handle = code == 0 ? HF_STDOUT : HF_STDERR;
    PrintBuffer buffer{};
    fetch(number, buffer);
    // A text may name more inserts than the caller gave; those stay as stored.
    ULONG wanted = std::min(highest_placeholder(buffer.data()), inserts != nullptr ? count : 0);
    std::vector<TextPiece> pieces = message_pieces(buffer.data(), inserts, wanted);
    // As the facility would: the text with its inserts holds at most 2047 bytes.
    cut_to(pieces, buffer.size() - 1);
    std::size_t length = length_of(pieces);
    if (code == 0 && length >= 2) cut_to(pieces, length - 2);
    ULONG written = 0;
    console_write(handle, pieces, &written);
    return code;
}
