// The message catalogues bound into the program, as the binder generates
// them: message n of a catalogue is messages[n], its text in code page 850
// with every line ended by CR LF.
#pragma once

#include <cstddef>

struct BoundMessage {
    char type;  // 'I' information, 'E' error
    const char* text;
    std::size_t length;
};

struct BoundCatalogue {
    const char* fileName;   // "TASKHENG.MSG"
    const char* component;  // "PSV"
    const BoundMessage* messages;
    std::size_t messageCount;
};

extern const BoundCatalogue bound_catalogues[];
extern const std::size_t bound_catalogue_count;

// The file name of the bound catalogue read last ("TASKHENG.MSG"), so that
// a backend's own notices speak the program's language; null before any read.
const char* bound_catalogue_in_use();
