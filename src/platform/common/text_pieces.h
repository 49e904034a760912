// Texts made of catalogue bytes (CP850) and inserts that are text of the
// locale's character set, as typed: a message cut at its placeholders, and
// its writing to the console in one piece, each part in its own encoding.
#pragma once

#include <string_view>
#include <vector>

#include "platform/os2.h"

struct TextPiece {
    std::string_view text;
    bool asTyped;  // an insert: written as it is; otherwise CP850 of a catalogue
};

// The stored text cut at its placeholders %1 to %9 that `count` reaches, each
// such placeholder replaced by its insert (none for a null one); every other
// "%" stays as stored, and inserted texts are not scanned again.
std::vector<TextPiece> message_pieces(std::string_view stored, const char* const* table,
                                      ULONG count);

// DosWrite for pieces: one write of all of them to standard output or error,
// catalogue pieces converted as DosWrite converts, inserts unchanged.
// *pcbActual: the source bytes whose whole output was written.
APIRET console_write(HFILE hFile, const std::vector<TextPiece>& pieces, PULONG pcbActual);
