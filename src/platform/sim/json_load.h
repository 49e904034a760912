// Parsing the system file's text into a document, refusing what would harm
// the tool later: nesting deeper than kMaxDepth and numbers out of range.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/sim/event_log.h"
#include "platform/sim/sim_json.h"

// Objects and arrays inside each other, the outermost one counting 1.
constexpr std::size_t kMaxDepth = 64;

// true with `doc`; else false with `fault` as "line L, column C: what".
// A top-level "events" array is checked like every other byte but goes to
// `events` as text, not into `doc`.
bool json_load(const std::string& text, Json* doc, EventLog* events, std::string* fault);

// At most a few dozen bytes of `text` for a fault line, every byte that is
// not printable ASCII written as \xHH, and "..." when cut.
std::string fault_excerpt(std::string_view text);
