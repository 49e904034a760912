// The simulated system as loaded: the JSON document, kept whole so unknown
// fields and number spellings survive, and the indexes beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/os2.h"
#include "platform/sim/event_log.h"
#include "platform/sim/key_index.h"
#include "platform/sim/sim_json.h"

struct SimModel {
    Json doc;  // without "events"
    EventLog events;
    // Positions in `processes` and `switchList`; rebuilt by model_index.
    KeyIndex processByPid;
    KeyIndex entryByHwnd;
    KeyIndex entryByClient;
    KeyIndex entryByHswitch;
    // Module handle -> number of processes that run it.
    std::vector<ULONG> moduleUses;
    // Module handle of each process, by position; 0 for "module": null.
    std::vector<HMODULE> processModule;
    // Processes with an accepted kill whose exit is still to come.
    std::vector<PID> pendingExits;
    // Bytes the process-status service needs for all records; 64-bit, since a
    // file may ask for more thread records than a ULONG can count.
    std::uint64_t statusSize = 0;
};

constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);

// ---- model_check.cpp: the whole document against the file format ----------
// true when valid; else `fault` holds "field.path: what it should be".
bool model_check(const Json& doc, std::string* fault);
// Checks one process or switch-list object (timeline additions too); the
// fault then starts with the field's name or ": " for the object itself.
bool model_check_process(const Json& item, std::string* fault);
bool model_check_entry(const Json& item, std::string* fault);
// "HH:MM:SS.hh" -> hundredths of a second since midnight; -1 when malformed.
long long model_parse_time(const std::string& text);

// ---- model_index.cpp: indexes and the defaults that depend on them ---------
// Rebuilds every index; false with `fault` when two items share a key.
bool model_index(SimModel& m, std::string* fault);
// A top-level section, or an empty object when absent.
const Json& model_section(const SimModel& m, const char* name);
// A top-level list, or an empty array when absent.
const Json& model_list(const SimModel& m, const char* name);
Json& model_list_mut(SimModel& m, const char* name);
Json& model_section_mut(SimModel& m, const char* name);

std::size_t model_process_index(const SimModel& m, PID pid);
std::size_t model_entry_by_hwnd(const SimModel& m, HWND hwnd);
std::size_t model_entry_by_client(const SimModel& m, HWND hwnd);
std::size_t model_entry_by_hswitch(const SimModel& m, HSWITCH hswitch);

// Fields of switch-list entry number `index` with their index-based defaults.
HSWITCH entry_hswitch(const Json& entry, std::size_t index);
HWND entry_hwnd(const Json& entry, std::size_t index);
HWND entry_client(const Json& entry, std::size_t index);

// ---- model_change.cpp: the changes calls make ------------------------------
// Removes the process, its switch-list entries and their z-order and focus
// references; its children stay. Also for a pid that is not in the file.
void model_end_process(SimModel& m, PID pid);
bool model_add_process(SimModel& m, const Json& process, std::string* fault);
bool model_add_entry(SimModel& m, const Json& entry, std::string* fault);
// An accepted kill: ends at once, or marks the process to end after its delay.
void model_kill(SimModel& m, PID pid);
// Applies WinSetWindowPos flags to a frame; false when unknown or refusing.
bool model_window_pos(SimModel& m, HWND hwnd, HWND behind, LONG x, LONG y, LONG cx, LONG cy,
                      ULONG fl);
// A posted SC_RESTORE: the frame's state becomes "normal".
bool model_restore(SimModel& m, HWND hwnd);
// The focus moves to `hwnd` (a frame or a client): no entry keeps its own
// "focused" mark.
bool model_focus(SimModel& m, HWND hwnd);
// Sets the frame's "workspace" (WST_WORKSPACE), "fullscreen" or "above".
bool model_window_state(SimModel& m, HWND hwnd, ULONG what, LONG value);
bool model_visibility(SimModel& m, HSWITCH hswitch, ULONG visibility);
// The event log keeps the latest kMaxEvents; model_trim_events cuts it to
// that before a write.
constexpr std::size_t kMaxEvents = 100000;
void model_append_event(SimModel& m, const Json& event);
void model_trim_events(SimModel& m);

// ---- model_sessions.cpp: what tool processes hold, kept in the file --------
// Open queues: "queues" holds names, each a string (held by something outside
// the tool, for good) or {"name", "owner", "ownerStart"} (held by a tool
// process, "by" the pid the file gives it). "copies" holds the pids of
// running PM copies with their process.
// Whether `name` is taken for the tool process `holder` ({"owner", "by"}).
// The tool processes that the file shows under one pid would each have a
// pid of their own on the real system, and with it names of their own: a
// name that another of them holds is not taken for this one.
bool model_queue_open(const SimModel& m, const std::string& name, const Json& holder);
void model_open_queue(SimModel& m, const std::string& name, const Json& owner);
// Closes the queue of that name that `holder` holds.
void model_close_queue(SimModel& m, const std::string& name, const Json& holder);
void model_add_copy(SimModel& m, PID pid, const Json& owner);
void model_end_copy(SimModel& m, PID pid);
// Drops the queues and copies whose process has ended.
void model_drop_ended_holders(SimModel& m);
// One above the highest pid in use (the tool's, the processes', the running
// copies'), or the lowest free one when that is past 65535; 0 when none is free.
PID model_fresh_pid(const SimModel& m, PID self);

// ---- model_clock.cpp: the clock and what it brings -------------------------
std::int64_t model_elapsed_ms(const SimModel& m);
// Advances the clock, then applies the timeline items and delayed kills it
// has reached. false with `fault` when an addition breaks the file.
bool model_advance_clock(SimModel& m, ULONG ms, std::string* fault);
