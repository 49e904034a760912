// Numbers read from command-line values, kept within their 32-bit fields.
#pragma once

#include "platform/os2.h"

// Leading blanks, an optional sign, decimal digits up to the first other
// character; never an error. Values beyond 32 bits saturate.
LONG decimal_piece(const char* text);

// The standard conversion with the base taken from the text ("0x" hex, "0"
// octal); false when characters follow the number. An empty text gives 0.
// Out-of-range values saturate as a 32-bit conversion would.
bool convert_signed(const char* text, LONG* value);
bool convert_unsigned(const char* text, ULONG* value);

// /WAIT seconds as milliseconds: negative waits are 0, long ones saturate.
ULONG wait_seconds_to_ms(LONG seconds);
