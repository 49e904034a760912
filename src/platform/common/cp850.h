// Code page 850, in which the bound message texts are stored: its upper half
// as Unicode code points, both ways, and the UTF-8 form of a code point.
#pragma once

#include <string>

// The code point of a CP850 byte; bytes below 0x80 are ASCII.
char32_t cp850_to_unicode(unsigned char byte);

// The CP850 byte of a code point; false when code page 850 has none.
bool cp850_from_unicode(char32_t codePoint, unsigned char* byte);

// Appends the UTF-8 encoding of a code point (at most U+10FFFF) to `out`.
void utf8_append(std::string& out, char32_t codePoint);
