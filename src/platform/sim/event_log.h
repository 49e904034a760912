// The system file's event log, kept as text: the elements the file holds,
// byte for byte, then those added since. Nothing in the tool reads an event
// back, so a look at the file builds no document of them, and a write copies
// them as they are.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/sim/sim_json.h"

struct EventLog {
    bool present = false;             // the file has one, or an event was added
    std::string text;                 // the elements, separated by commas
    std::vector<std::size_t> starts;  // where each element begins in `text`
    // Where the file on disk closes its log (its ']') and how many of the
    // events it holds; npos when it holds none or when some were dropped.
    std::size_t fileClose = std::string::npos;
    std::size_t inFile = 0;
};

void event_log_append(EventLog& log, const Json& event);
// Drops the oldest `count` events.
void event_log_drop(EventLog& log, std::size_t count);
