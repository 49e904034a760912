// What tool processes hold in the simulated system: open queue names and the
// pids of running PM copies, each with the real process that holds it, so that
// what a process held ends with it (a tool killed with SIGKILL included).
#include <algorithm>
#include <vector>

#include "platform/common/ascii_name.h"
#include "platform/sim/live_owner.h"
#include "platform/sim/model.h"

namespace {

// A queue is either a plain string or an object with a "name". Anything else yields the static
// empty string, which lives on so that a reference to it can be returned.
const std::string& queue_name(const Json& q) {
    static const std::string none;
    if (q.is_string()) return q.get_ref<const std::string&>();
    auto name = q.find("name");
    return name != q.end() && name->is_string() ? name->get_ref<const std::string&>() : none;
}

// Items without an owner belong to something outside the tool and stay.
bool holder_ended(const Json& item) {
    if (!item.is_object() || !item.contains("owner")) return false;
    return !owner_alive({json_field(item, "owner", 0), json_field(item, "ownerStart", 0)});
}

// Rebuilds the list from the items that stay, in their old order. Each item is shown to drop
// before it is moved, as it may not be read afterwards. A missing list is not created.
template <typename Drop>
void drop_from(SimModel& m, const char* list, Drop drop) {
    auto it = m.doc.find(list);
    if (it == m.doc.end() || !it->is_array()) return;
    Json kept = Json::array();
    for (Json& item : *it) {
        if (!drop(item)) kept.push_back(std::move(item));
    }
    *it = std::move(kept);
}

}  // namespace

namespace {

// Plain string items have no fields, so they answer -1, the same as an object without the key.
std::int64_t field_of(const Json& item, const char* key) {
    return item.is_object() ? json_field(item, key, -1) : -1;
}

// A queue that another real process holds under the same pid as `holder`.
bool namesake(const Json& q, const Json& holder) {
    std::int64_t by = field_of(q, "by");
    // The test for by >= 0 keeps two items that both lack "by" from matching on -1. With pid 70 on
    // both sides but owners 1200 and 1300 the queue is a namesake, and model_queue_open does not
    // count its name as taken.
    return by >= 0 && by == field_of(holder, "by") &&
           field_of(q, "owner") != field_of(holder, "owner");
}

}  // namespace

bool model_queue_open(const SimModel& m, const std::string& name, const Json& holder) {
    const Json& queues = model_list(m, "queues");
    return std::any_of(queues.begin(), queues.end(), [&](const Json& q) {
        return ascii_iequal(queue_name(q), name) && !namesake(q, holder);
    });
}

// The item starts as a copy of the owner's fields, which is how holder_ended and namesake later
// find them on the queue itself.
void model_open_queue(SimModel& m, const std::string& name, const Json& owner) {
    Json q = owner;
    q["name"] = name;
    model_list_mut(m, "queues").push_back(std::move(q));
}

void model_close_queue(SimModel& m, const std::string& name, const Json& holder) {
    Json& queues = model_list_mut(m, "queues");
    for (std::size_t i = 0; i < queues.size(); ++i) {
        // The name alone is not enough, since namesakes may hold the same one; the owner decides
        // which is closed.
        if (ascii_iequal(queue_name(queues[i]), name) &&
            field_of(queues[i], "owner") == field_of(holder, "owner")) {
            queues.erase(queues.begin() + static_cast<std::ptrdiff_t>(i));
            // Erasing shifts the items behind, so the loop ends here and at most one queue is
            // removed.
            return;
        }
    }
}

void model_add_copy(SimModel& m, PID pid, const Json& owner) {
    Json copy = owner;
    // Set after the copy, so it replaces a "pid" that the owner object may carry.
    copy["pid"] = pid;
    model_list_mut(m, "copies").push_back(std::move(copy));
}

void model_end_copy(SimModel& m, PID pid) {
    drop_from(m, "copies",
              [&](const Json& c) { return static_cast<PID>(json_field(c, "pid", 0)) == pid; });
}

void model_drop_ended_holders(SimModel& m) {
    drop_from(m, "queues", holder_ended);
    drop_from(m, "copies", holder_ended);
}

// Takes the number after the highest pid in use, and only when 0xFFFF is taken the lowest gap.
// With 0, 64 and 70 in use the result is 71; with 0xFFFF also in use it is 1. Returns 0 when
// nothing is free.
PID model_fresh_pid(const SimModel& m, PID self) {
    std::vector<bool> used(0x10000, false);
    auto mark = [&](std::int64_t pid) {
        // Pids outside 16 bits are skipped, as they would index past the table.
        if (pid >= 0 && static_cast<std::size_t>(pid) < used.size()) used[pid] = true;
    };
    // Marked as used so that 0 is never handed out and can stand for failure.
    mark(0);
    mark(self);
    mark(json_field(model_section(m, "self"), "pid", 64));
    for (const char* list : {"processes", "copies"}) {
        for (const Json& p : model_list(m, list)) mark(json_field(p, "pid", 0));
    }
    std::size_t top = 0;
    for (std::size_t pid = 0; pid < used.size(); ++pid) {
        if (used[pid]) top = pid;
    }
    if (top + 1 < used.size()) return static_cast<PID>(top + 1);
    auto free = std::find(used.begin(), used.end(), false);
    return free == used.end() ? 0 : static_cast<PID>(free - used.begin());
}
