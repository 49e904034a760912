// Converting one line of UTF-8 source text to code page 850.
#include "utf8_line.h"

#include <cstdio>

#include "platform/common/cp850.h"

namespace {

// Decodes the character at line[*pos] and steps past it; false when the bytes
// there are not a well-formed UTF-8 sequence.
bool next_code_point(std::string_view line, std::size_t* pos, char32_t* codePoint) {
    // Plain char may be signed; without the cast a byte such as 0xC3 could be negative and miss
    // the ranges below.
    auto byte = [&line](std::size_t i) { return static_cast<unsigned char>(line[i]); };
    unsigned char lead = byte(*pos);
    std::size_t extra = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
    } else if (lead >= 0x80) {
        // Refuses continuation bytes, 0xC0 and 0xC1, which could only start overlong forms, and
        // leads above 0xF4.
        return false;
    }
    // Must come before the loop, which reads `extra` bytes past the lead.
    if (line.size() - *pos <= extra) return false;
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07. For C3 A9 that gives 3, and the
    // loop makes it 3 * 64 + 0x29 = 0xE9.
    char32_t value = extra == 0 ? lead : lead & (0x3F >> extra);
    for (std::size_t i = 1; i <= extra; ++i) {
        if ((byte(*pos + i) & 0xC0) != 0x80) return false;
        value = (value << 6) | (byte(*pos + i) & 0x3F);
    }
    static constexpr char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, such as E0 80 80 with a value below 0x800, and surrogates.
    if (value < smallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) {
        return false;
    }
    *pos += extra + 1;
    *codePoint = value;
    return true;
}

}  // namespace

bool utf8_line_to_cp850(std::string_view line, std::string* out, std::string* reason) {
    std::size_t pos = 0;
    while (pos < line.size()) {
        char32_t codePoint = 0;
        // On failure `pos` still points to the start of the bad sequence, so the reason can name
        // that byte, counted from 1.
        if (!next_code_point(line, &pos, &codePoint)) {
            *reason = "not valid UTF-8 at byte " + std::to_string(pos + 1);
            return false;
        }
        unsigned char byte = 0;
        if (!cp850_from_unicode(codePoint, &byte)) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
            *reason = std::string("character ") + name + " cannot be mapped to code page 850";
            return false;
        }
        *out += static_cast<char>(byte);
    }
    return true;
}
