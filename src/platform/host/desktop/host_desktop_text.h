// Window titles as the switch list holds them: valid UTF-8 without control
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
// `text` with every sequence that is not valid UTF-8 (stray or missing
// continuation bytes, overlong forms, surrogates, code points past
// U+10FFFF) made U+FFFD, one for each maximal invalid part.
std::string valid_utf8(std::string_view text);
// `text`, made valid UTF-8 first, with every control character (below
// 0x20, 0x7F, and U+0080 to U+009F) made a space, so that a title prints as
// one line and cannot move a terminal's cursor.
std::string printable_title(std::string_view text);
