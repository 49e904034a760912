// The event log as text: appending dumps one event, dropping cuts at the
// start of an element.
#include "platform/sim/event_log.h"

#include <algorithm>

void event_log_append(EventLog& log, const Json& event) {
    log.present = true;
    if (!log.starts.empty()) log.text += ',';
    log.starts.push_back(log.text.size());
    // Bytes that are not UTF-8 (CP850 arguments, say) become U+FFFD rather
    // than making the whole file unwritable.
    log.text += event.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void event_log_drop(EventLog& log, std::size_t count) {
    if (count == 0) return;
    log.fileClose = std::string::npos;
    if (count >= log.starts.size()) {
        log.text.clear();
        log.starts.clear();
        return;
    }
    std::size_t cut = log.starts[count];
    log.text.erase(0, cut);
    log.starts.erase(log.starts.begin(), log.starts.begin() + static_cast<std::ptrdiff_t>(count));
    for (std::size_t& s : log.starts) s -= cut;
}
