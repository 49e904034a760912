// The clock of the simulated system and what its advance brings: timeline
// items and the end of processes whose kill delay has run out.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/sim/model.h"

namespace {

// Moving the clock stores the new elapsed time first, then applies the timeline items that are
// due, then ends the processes whose exit time has come. Both later steps measure against the same
// `now`. An item that fails stops the advance at once: the time has already moved, the due items
// have already left the timeline, and no expired process is ended.
bool apply_timeline_item(SimModel& m, const Json& item, std::string* fault) {
    if (auto it = item.find("addEntry"); it != item.end()) return model_add_entry(m, *it, fault);
    if (auto it = item.find("addProcess"); it != item.end())
        return model_add_process(m, *it, fault);
    // An item with neither "addEntry" nor "addProcess" counts as "endProcess"; the pid is 0 when
    // that field is absent too.
    model_end_process(m, static_cast<PID>(json_field(item, "endProcess", 0)));
    return true;
}

// Takes the items the clock has reached out of the timeline, earliest first.
std::vector<Json> take_due_items(SimModel& m, std::int64_t now) {
    std::vector<Json> due;
    auto tl = m.doc.find("timeline");
    if (tl == m.doc.end() || !tl->is_array() || tl->empty()) return due;
    std::vector<std::pair<std::int64_t, std::size_t>> order;
    for (std::size_t i = 0; i < tl->size(); ++i) {
        std::int64_t at = json_field((*tl)[i], "atMs", 0);
        if (at <= now) order.emplace_back(at, i);
    }
    if (order.empty()) return due;
    // Stable, so items with equal times keep their file order: times 50, 20, 50 at now = 60 give
    // positions 1, 0, 2.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Copied, not moved: the loop below reads atMs of these items again to leave them out.
    for (const auto& [at, i] : order) due.push_back((*tl)[i]);
    Json rest = Json::array();
    for (std::size_t i = 0; i < tl->size(); ++i) {
        if (json_field((*tl)[i], "atMs", 0) > now) rest.push_back(std::move((*tl)[i]));
    }
    *tl = std::move(rest);
    return due;
}

void end_expired_kills(SimModel& m, std::int64_t now) {
    // Pids are collected first, so the loop over pendingExits does not depend on what
    // model_end_process does to that list.
    std::vector<PID> expired;
    for (PID pid : m.pendingExits) {
        std::size_t i = model_process_index(m, pid);
        if (i != kNoIndex && json_field(model_list(m, "processes")[i], "exitAtMs", 0) <= now)
            expired.push_back(pid);
    }
    for (PID pid : expired) model_end_process(m, pid);
}

}  // namespace

std::int64_t model_elapsed_ms(const SimModel& m) {
    return json_field(model_section(m, "clock"), "elapsedMs", 0);
}

bool model_advance_clock(SimModel& m, ULONG ms, std::string* fault) {
    std::int64_t now = model_elapsed_ms(m) + ms;
    model_section_mut(m, "clock")["elapsedMs"] = now;
    for (const Json& item : take_due_items(m, now)) {
        if (!apply_timeline_item(m, item, fault)) return false;
    }
    end_expired_kills(m, now);
    return true;
}
