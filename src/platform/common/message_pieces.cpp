// Cutting a stored message at the placeholders that its inserts fill.
#include "platform/common/text_pieces.h"

// Walks the text once and cuts it at %1 to %9 as far as count reaches. The pieces are views, so
// text and inserts must outlive them. With the single insert x, "a%1b%2" gives "a", "x" and "b%2".
std::vector<TextPiece> message_pieces(std::string_view stored, const char* const* table,
                                      ULONG count) {
    std::vector<TextPiece> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i + 1 < stored.size(); ++i) {
        char next = stored[i + 1];
        ULONG n = next >= '1' && next <= '9' ? static_cast<ULONG>(next - '0') : 0;
        if (stored[i] != '%' || n == 0 || n > count) continue;
        if (i > start) pieces.push_back({stored.substr(start, i - start), false});
        // A null insert adds no piece, yet its placeholder is still removed.
        if (table[n - 1] != nullptr) pieces.push_back({table[n - 1], true});
        start = i + 2;
        ++i;
    }
    if (start < stored.size()) pieces.push_back({stored.substr(start), false});
    return pieces;
}
