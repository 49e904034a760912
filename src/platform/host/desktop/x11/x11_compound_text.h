// COMPOUND_TEXT, the ISO 2022 encoding of older clients' titles, as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace taskherd::x11 {

// The text of a COMPOUND_TEXT property as UTF-8: ASCII and the right half
// of Latin-1 to start with, the parts of ISO 8859, the Chinese, Japanese and
// Korean double-byte sets and UTF-8 segments as their escapes designate
// them; what no known set names becomes U+FFFD.
std::string compound_text_to_utf8(std::string_view text);

}  // namespace taskherd::x11
