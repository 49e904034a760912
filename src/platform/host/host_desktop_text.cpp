// Title text: Latin-1 to UTF-8, control characters out, and cutting on a
// character boundary.
#include "platform/host/host_desktop_text.h"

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

std::string printable_title(std::string_view utf8) {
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
