// The changes that calls make to the simulated system.
#include <limits>
#include <unordered_set>

#include "platform/sim/model.h"

namespace {

// The return code of json_integer goes unread: `out` starts at 0, and the result is narrowed to
// the 32-bit handle type after the range test.
HWND handle_value(const Json& v) {
    std::int64_t out = 0;
    json_integer(v, 0, std::numeric_limits<ULONG>::max(), &out);
    return static_cast<HWND>(out);
}

// Entries behind a removed one move up; their position-based handles are
// written out first so the windows keep the handles the program holds.
void pin_position_defaults(Json& entry, std::size_t index) {
    // `index` must be the entry's position before the removal, since the defaults are computed
    // from it. With entries 0, 1 and 2 and entry 1 removed, entry 2 lands at position 1 but gets
    // the handles of position 2 written into it.
    if (!entry.contains("hswitch")) entry["hswitch"] = entry_hswitch(entry, index);
    if (!entry.contains("hwnd")) entry["hwnd"] = entry_hwnd(entry, index);
}

// Drops the entries of `pid`; returns the frame and client handles removed.
std::unordered_set<HWND> remove_entries_of(SimModel& m, PID pid) {
    // Holds frames and clients together, because the z-order and the focus may name either. Stays
    // empty when the process had no entry, which tells the caller that no reference needs
    // dropping.
    std::unordered_set<HWND> removed;
    auto list = m.doc.find("switchList");
    if (list == m.doc.end() || !list->is_array()) return removed;
    Json kept = Json::array();
    for (std::size_t i = 0; i < list->size(); ++i) {
        Json& e = (*list)[i];
        // An entry without "pid" counts as belonging to pid 0.
        if (static_cast<PID>(json_field(e, "pid", 0)) == pid) {
            removed.insert(entry_hwnd(e, i));
            removed.insert(entry_client(e, i));
            continue;
        }
        // Entries in front of the first removed one keep their position, so their defaults stay
        // right and need not be written out. Pinning has to come before the move into `kept`.
        if (!removed.empty()) pin_position_defaults(e, i);
        kept.push_back(std::move(e));
    }
    *list = std::move(kept);
    return removed;
}

// Filters the z-order into a new array, which keeps the order of the remaining windows, and sets a
// focus on a removed frame or client to 0. A missing "zOrder" or "focus" is left missing.
void drop_window_references(SimModel& m, const std::unordered_set<HWND>& removed) {
    auto z = m.doc.find("zOrder");
    if (z != m.doc.end() && z->is_array()) {
        Json kept = Json::array();
        for (Json& v : *z) {
            if (removed.count(handle_value(v)) == 0) kept.push_back(std::move(v));
        }
        *z = std::move(kept);
    }
    auto focus = m.doc.find("focus");
    if (focus != m.doc.end() && removed.count(handle_value(*focus)) != 0) *focus = 0;
}

// Moves `hwnd` to the front or the back of the z-order, adding it when absent.
void move_in_zorder(SimModel& m, HWND hwnd, bool toTop) {
    // The front of the array is the top of the z-order. The old place is erased before the
    // insertion, so the window does not end up listed twice.
    Json& z = model_list_mut(m, "zOrder");
    for (std::size_t i = 0; i < z.size(); ++i) {
        if (handle_value(z[i]) == hwnd) {
            z.erase(z.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (toTop) {
        z.insert(z.begin(), Json(hwnd));
    } else {
        z.push_back(hwnd);
    }
}

// Frames and clients are tested together, so that a handle chosen for a new frame does not match
// another entry's client. The answer comes from the indexes, which must be current.
bool handle_in_use(const SimModel& m, HWND h) {
    return m.entryByHwnd.contains(h) || m.entryByClient.contains(h);
}

}  // namespace

// A pid without a process record still loses its switch-list entries. The position `pi` is valid
// just until the erase, and the rebuild comes last because both lists may have shifted.
void model_end_process(SimModel& m, PID pid) {
    std::size_t pi = model_process_index(m, pid);
    if (pi != kNoIndex) {
        Json& processes = m.doc["processes"];
        processes.erase(processes.begin() + static_cast<std::ptrdiff_t>(pi));
    }
    std::unordered_set<HWND> removed = remove_entries_of(m, pid);
    if (!removed.empty()) drop_window_references(m, removed);
    std::string unused;
    model_index(m, &unused);
}

// The process is appended first and the rebuild then finds a shared pid, so on false the list
// already holds the new item.
bool model_add_process(SimModel& m, const Json& process, std::string* fault) {
    model_list_mut(m, "processes").push_back(process);
    return model_index(m, fault);
}

bool model_add_entry(SimModel& m, const Json& entry, std::string* fault) {
    Json& list = model_list_mut(m, "switchList");
    // This is the position the new entry will take, so its defaults are computed for it before the
    // append, while the indexes still describe the other entries alone.
    std::size_t index = list.size();
    Json e = entry;
    // The defaults of this position may already belong to an entry that moved
    // up when another ended; such an entry gets the next free handle.
    if (!e.contains("hwnd")) {
        // A free default is not written out; the entry goes on deriving it from its position. If
        // it is taken, the search goes up in steps of 0x100: with 0x500 and 0x600 in use, 0x700 is
        // stored. A handle given in the entry is kept as it is, and a clash is left to
        // model_index.
        HWND h = entry_hwnd(e, index);
        if (handle_in_use(m, h)) {
            while (handle_in_use(m, h)) h += 0x100;
            e["hwnd"] = h;
        }
    }
    if (!e.contains("hswitch")) {
        HSWITCH h = entry_hswitch(e, index);
        if (m.entryByHswitch.contains(h)) {
            while (m.entryByHswitch.contains(h)) ++h;
            e["hswitch"] = h;
        }
    }
    list.push_back(std::move(e));
    return model_index(m, fault);
}

void model_kill(SimModel& m, PID pid) {
    std::size_t pi = model_process_index(m, pid);
    if (pi == kNoIndex) return;
    Json& p = m.doc["processes"][pi];
    // Read into a local before the process may be erased, since `p` refers into the list that
    // model_end_process changes.
    std::int64_t delay = json_field(p, "exitDelayMs", 0);
    if (delay == 0) {
        model_end_process(m, pid);
    } else if (!p.contains("exitAtMs")) {
        // The deadline is fixed by the first kill: at 2000 ms with a delay of 500 it becomes 2500.
        // A second kill finds "exitAtMs" set and neither postpones the exit nor queues the pid
        // twice.
        p["exitAtMs"] = model_elapsed_ms(m) + delay;
        m.pendingExits.push_back(pid);
    }
}

bool model_window_pos(SimModel& m, HWND hwnd, HWND behind, LONG x, LONG y, LONG cx, LONG cy,
                      ULONG fl) {
    // Looks the handle up among frames, so a client handle gives false. The refusal is tested
    // before any change, which leaves a refusing window untouched.
    std::size_t i = model_entry_by_hwnd(m, hwnd);
    if (i == kNoIndex) return false;
    Json& e = m.doc["switchList"][i];
    if (json_flag(e, "refusePos", false)) return false;
    // One state is applied: minimize wins over maximize, and maximize over restore.
    if (fl & SWP_MINIMIZE) {
        e["state"] = "minimized";
    } else if (fl & SWP_MAXIMIZE) {
        e["state"] = "maximized";
    } else if (fl & SWP_RESTORE) {
        e["state"] = "normal";
    }
    // Show comes before hide, so a call with both flags leaves the window hidden.
    if (fl & SWP_SHOW) e["hidden"] = false;
    if (fl & SWP_HIDE) e["hidden"] = true;
    if (fl & SWP_MOVE) {
        e["x"] = x;
        e["y"] = y;
    }
    if (fl & SWP_SIZE) {
        e["cx"] = cx;
        e["cy"] = cy;
    }
    // Just the two ends of the z-order are modelled. A `behind` naming another window changes
    // nothing in the order, and the call still returns true.
    if ((fl & SWP_ZORDER) && (behind == HWND_TOP || behind == HWND_BOTTOM))
        move_in_zorder(m, hwnd, behind == HWND_TOP);
    return true;
}

bool model_restore(SimModel& m, HWND hwnd) {
    std::size_t i = model_entry_by_hwnd(m, hwnd);
    if (i == kNoIndex) return false;
    m.doc["switchList"][i]["state"] = "normal";
    return true;
}

bool model_focus(SimModel& m, HWND hwnd) {
    // Tested first, so an unknown handle leaves the present focus alone.
    if (model_entry_by_hwnd(m, hwnd) == kNoIndex && model_entry_by_client(m, hwnd) == kNoIndex)
        return false;
    m.doc["focus"] = hwnd;
    // Clears existing marks without adding the field to entries that lack it.
    for (Json& e : model_list_mut(m, "switchList"))
        if (e.contains("focused")) e["focused"] = false;
    return true;
}

// The workspace is stored as the number given, the other two as true for any value but 0. An
// unknown `what` changes nothing. None of these fields is an index key, so no rebuild follows.
bool model_window_state(SimModel& m, HWND hwnd, ULONG what, LONG value) {
    std::size_t i = model_entry_by_hwnd(m, hwnd);
    if (i == kNoIndex) return false;
    Json& e = m.doc["switchList"][i];
    switch (what) {
        case WST_WORKSPACE: e["workspace"] = value; return true;
        case WST_FULLSCREEN: e["fullscreen"] = value != 0; return true;
        case WST_ABOVE: e["above"] = value != 0; return true;
        default: return false;
    }
}

bool model_visibility(SimModel& m, HSWITCH hswitch, ULONG visibility) {
    std::size_t i = model_entry_by_hswitch(m, hswitch);
    if (i == kNoIndex) return false;
    m.doc["switchList"][i]["visibility"] = visibility;
    return true;
}

// The log keeps the latest kMaxEvents; those it let go are counted in
// "eventsDropped". The oldest go in batches, so that an append stays cheap.
void model_append_event(SimModel& m, const Json& event) {
    event_log_append(m.events, event);
    // Trimming starts at 200000 events and goes back to 100000, so one costly cut serves 100000
    // appends. In between the log may hold more than kMaxEvents.
    if (m.events.starts.size() >= 2 * kMaxEvents) model_trim_events(m);
}

void model_trim_events(SimModel& m) {
    std::size_t count = m.events.starts.size();
    if (count <= kMaxEvents) return;
    // Exactly the surplus goes: 100250 events lose 250.
    std::size_t drop = count - kMaxEvents;
    event_log_drop(m.events, drop);
    // Creates the field as null when it is absent. Anything json_integer does not accept as a
    // count from 0 up restarts the total at 0.
    Json& dropped = m.doc["eventsDropped"];
    std::int64_t before = 0;
    if (json_integer(dropped, 0, std::numeric_limits<std::int64_t>::max(), &before) != 0)
        before = 0;
    dropped = before + static_cast<std::int64_t>(drop);
}
