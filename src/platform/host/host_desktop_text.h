// Window titles as the switch list holds them: UTF-8 without control
// characters, cut on a character boundary to fit the entry.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Latin-1 bytes (an ICCCM STRING) as UTF-8.
std::string latin1_to_utf8(std::string_view latin1);
// The longest prefix of `utf8` of at most `limit` bytes that does not end
// inside a character.
std::string_view cut_utf8(std::string_view utf8, std::size_t limit);
// `utf8` with every control character (below 0x20, 0x7F, and U+0080 to
// U+009F) made a space, so that a title prints as one line and cannot move
// a terminal's cursor.
std::string printable_title(std::string_view utf8);
