// Title text: Latin-1 to UTF-8, invalid UTF-8 and control characters out,
// and cutting on a character boundary.
#include "platform/host/desktop/host_desktop_text.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// How many bytes of the character starting at `at` are valid UTF-8: its
// whole length when it is valid, else the length of its valid beginning (0
// for a byte that starts none).
std::size_t valid_prefix(std::string_view text, std::size_t at, std::size_t* whole) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    *whole = 1;
    if (lead < 0x80) return 1;
    // The second byte's range depends on the lead: it rules out overlong
    // forms, surrogates and code points past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) *whole = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) *whole = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) *whole = 4;
    else return 0;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    std::size_t n = 1;
    for (; n < *whole && at + n < text.size(); ++n) {
        unsigned char c = byte(at + n);
        if (c < (n == 1 ? low : 0x80) || c > (n == 1 ? high : 0xBF)) break;
    }
    return n;
}

}  // namespace

std::string valid_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t whole = 0;
        std::size_t n = valid_prefix(text, i, &whole);
        if (n == whole) {
            out.append(text.substr(i, n));
        } else {
            out.append(kReplacement);
            if (n == 0) n = 1;
        }
        i += n;
    }
    return out;
}

std::string latin1_to_utf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size() * 2);
    for (char ch : latin1) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string_view cut_utf8(std::string_view utf8, std::size_t limit) {
    if (utf8.size() <= limit) return utf8;
    std::size_t end = limit;
    // Step back over continuation bytes to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
    return utf8.substr(0, end);
}

std::string printable_title(std::string_view text) {
    std::string utf8 = valid_utf8(text);
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        bool c1 = c == 0xC2 && i + 1 < utf8.size() &&
                  (static_cast<unsigned char>(utf8[i + 1]) & 0xE0) == 0x80;
        if (c1) ++i;  // U+0080 to U+009F: C2 80 to C2 9F
        out += c < 0x20 || c == 0x7F || c1 ? ' ' : utf8[i];
    }
    return out;
}
