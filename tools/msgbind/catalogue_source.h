// Reading a catalogue source: readable UTF-8 text in, code page 850 messages
// with CR LF line ends out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct SourceMessage {
    char type;         // 'I' or 'E'
    std::string text;  // CP850 bytes, every line ended by CR LF
    std::string name;  // what the program calls it ("NOT_FOUND"); may be empty
};

struct SourceCatalogue {
    std::string fileName;
    std::string component;
    std::vector<SourceMessage> messages;  // numbered from 0 without gaps
};

// Parses `content`; on a fault returns false with "NAME:LINE: reason" in *error.
bool parse_catalogue_source(std::string_view name, std::string_view content,
                            SourceCatalogue* catalogue, std::string* error);
