// Converting one line of UTF-8 source text to code page 850.
#pragma once

#include <string>
#include <string_view>

// Appends the CP850 bytes of `line` to `out`; on a byte sequence that is not
// UTF-8 or a character that code page 850 lacks, returns false with the reason.
bool utf8_line_to_cp850(std::string_view line, std::string* out, std::string* reason);
