// The program driver: start-up, defaults, identifier, passes over the window
// list, dispatch of the selected entries, exit code.
#include "main/driver.h"

#include <strings.h>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "main/command_line.h"
#include "main/exe_path.h"
#include "main/help_and_listing.h"
#include "main/json_listing.h"
#include "main/window_actions.h"
#include "main/window_list.h"
#include "msg/messages.h"
#include "proc/process_kill.h"
#include "proc/program_lookup.h"
#include "proc/session_discovery.h"
#include "urgx/title_search.h"

namespace {

constexpr ULONG kNotFound = 255;
constexpr ULONG kPassStepMs = 200;

struct Driver {
    CommandOptions o;
    ProcessSnapshot* snapshot = nullptr;
    HAB hab = 0;
    HMQ hmq = 0;
    SwitchListBuffer list;
    ULONG entryCount = 0;
    ULONG targetPid = 0;
    ULONG targetParentPid = 0;
    BYTE targetType = 0;
    bool found = false;
    bool stop = false;
    APIRET failed = NO_ERROR;  // the code of the first action that failed
    KillBatch kills;           // the processes this command has asked to end
    std::string exeName;       // the /Exename value as compared
    ULONG waitedMs = 0;
    PositionChange change{};
    JsonListing json;          // the rows of List /Json
    std::vector<HWND> closed;  // Close /GOne: the frames asked to close
    RegautoPtr pattern;        // the /X: pattern, compiled once for every pass
    // Set when the desktop cannot tell which window has the focus.
    mutable bool focusUnknown = false;
};

// Releases what the command obtained, each only when it was obtained.
APIRET clean_up(Driver& d, APIRET rc) {
    if (d.snapshot != nullptr) proc_snapshot_free(d.snapshot);
    d.list.reset();
    if (d.hmq != 0) WinDestroyMsgQueue(d.hmq);
    if (d.hab != 0) WinTerminate(d.hab);
    return rc;
}

// /WAIT for actions other than List: the time is not up yet.
bool may_wait(const Driver& d) {
    return d.o.wait && d.o.action != List && d.waitedMs <= d.o.waitMs &&
           d.waitedMs <= UINT32_MAX - kPassStepMs;
}

// One step of the wait, after MSG_WAITING the first time.
void wait_step(Driver& d) {
    if (d.waitedMs == 0) {
        msg_print(MSG_WAITING, NO_ERROR, std::to_string(d.o.waitMs / 1000).c_str());
    }
    d.waitedMs += kPassStepMs;
    DosSleep(kPassStepMs);
}

void complete_defaults(CommandOptions& o) {
    if (o.action != List && o.idKind == ProgramIdKind::None && o.title == nullptr) {
        o.idKind = ProgramIdKind::ThisSession;
        o.thisSessionGiven = true;
    }
}

// The next instance of the executable after *record (from the first when it
// is null) that is not the tool itself, as target.
APIRET next_instance(Driver& d, const QSPREC** record) {
    for (;;) {
        APIRET rc = find_next_program(d.snapshot, d.o.exeName, record, &d.targetPid,
                                      &d.targetParentPid, &d.targetType);
        if (rc != NO_ERROR || !is_own_process(d.snapshot, d.targetPid)) return rc;
    }
}

// Asks a process to end, never the tool's own.
void kill_target(Driver& d, ULONG pid) {
    if (!is_own_process(d.snapshot, pid)) kill_begin(d.kills, pid);
}

// The first instance of the executable; under /WAIT the wait covers its
// start as it covers its window's appearance.
// Refreshes the snapshot for the next pass when the executable is looked up
// in it; 0, or the code after MSG_NO_PROCESS_LIST.
APIRET refresh_for_exe(Driver& d) {
    if (d.o.idKind != ProgramIdKind::ExeName) return NO_ERROR;
    APIRET rc = proc_snapshot_refresh(d.snapshot);
    return rc == NO_ERROR ? NO_ERROR : msg_print(MSG_NO_PROCESS_LIST, rc);
}

APIRET wait_for_executable(Driver& d) {
    for (;;) {
        const QSPREC* first = nullptr;
        APIRET rc = next_instance(d, &first);
        if (rc != ERROR_FILE_NOT_FOUND) return rc;
        // For /GOne an executable that does not run is the answer itself.
        if (d.o.gone && d.o.action == Query) return rc;
        if (!may_wait(d)) {
            if (d.waitedMs > 0) msg_print(MSG_NOT_FOUND, ERROR_FILE_NOT_FOUND);
            return d.o.action == Query ? kNotFound : rc;
        }
        wait_step(d);
        if (APIRET refreshed = refresh_for_exe(d); refreshed != NO_ERROR) return refreshed;
    }
}

APIRET resolve_identifier(Driver& d) {
    switch (d.o.idKind) {
        case ProgramIdKind::ThisSession: {
            PTIB tib = nullptr;
            PPIB pib = nullptr;
            APIRET rc = DosGetInfoBlocks(&tib, &pib);
            if (rc != NO_ERROR) return rc;
            // No parent stands for the session of a tool that outlived it.
            if (pib->pib_ulppid == 0) return msg_print(MSG_NO_SESSION_PID, kNotFound);
            d.targetPid = d.targetParentPid = pib->pib_ulppid;
            return NO_ERROR;
        }
        case ProgramIdKind::Pid: {
            d.targetPid = d.targetParentPid = static_cast<ULONG>(d.o.pid);
            ProcessEntry entry;
            if (find_process_by_pid(d.snapshot, d.targetPid, &entry) == NO_ERROR)
                d.targetType = static_cast<BYTE>(entry.type & 0xFF);
            return NO_ERROR;
        }
        case ProgramIdKind::ExeName: return wait_for_executable(d);
        default: return NO_ERROR;
    }
}

// Kill by executable or own session: the first instance, or every one
// under /All, each asked to end before they are waited for together.
APIRET kill_without_window_list(Driver& d) {
    if (d.o.idKind == ProgramIdKind::ThisSession) {
        kill_target(d, d.targetPid);
        return kill_finish(d.kills);
    }
    const QSPREC* instance = nullptr;
    while (next_instance(d, &instance) == NO_ERROR) {
        kill_target(d, d.targetPid);
        if (!d.o.all) break;
    }
    return kill_finish(d.kills);
}

bool passes_visibility(const Driver& d, const SWCNTRL& c) {
    if (c.uchVisibility != SWL_INVISIBLE) return true;
    const CommandOptions& o = d.o;
    return o.exeNameGiven || o.pidGiven || o.all || o.idKind == ProgramIdKind::ThisSession ||
           o.action == Tasklist;
}

// Any of the frame's application names is `app`, without regard to case.
bool has_app_name(HWND hwnd, const char* app) {
    for (ULONG index = 0;; ++index) {
        std::optional<std::string> name = window_app(hwnd, index);
        if (!name) return false;
        if (strcasecmp(name->c_str(), app) == 0) return true;
    }
}

bool matches_identifier(const Driver& d, const SWENTRY& e) {
    const CommandOptions& o = d.o;
    const SWCNTRL& c = e.swctl;
    switch (o.idKind) {
        case ProgramIdKind::None: {
            if (o.title == nullptr) return o.action == List;
            std::string title = entry_title(e);
            if (o.titleIsPattern)
                return regex_search_compiled(d.pattern.get(), title.c_str()) == NO_ERROR;
            return title == o.title;
        }
        // A handle of 0 names no window, as a pid of 0 names no process: an
        // empty variable in a script must not select an arbitrary program.
        case ProgramIdKind::HWnd: return o.hwnd != 0;
        case ProgramIdKind::App: return has_app_name(c.hwnd, o.appName);
        case ProgramIdKind::Focused: {
            WINSTATE state{};
            if (WinQueryWindowState(c.hwnd, &state)) return state.fFocused;
            if ((WinGetLastError(d.hab) & 0xFFFF) == ERROR_NOT_SUPPORTED) d.focusUnknown = true;
            return false;
        }
        default:
            if (d.targetPid == 0) return false;
            return c.idProcess == d.targetPid ||
                   (d.targetType == PROG_WINDOWABLEVIO && c.idProcess == d.targetParentPid);
    }
}

bool is_selected(const Driver& d, const SWENTRY& e) {
    const SWCNTRL& c = e.swctl;
    if (!passes_visibility(d, c) || !matches_identifier(d, e)) return false;
    return d.o.hwnd == 0 || c.hwnd == d.o.hwnd;
}

APIRET dispatch(Driver& d, const SWENTRY& entry) {
    switch (d.o.action) {
        case List:
            if (d.o.json) {
                d.json.add(entry, d.snapshot);
            } else {
                print_list_row(d.o, entry);
            }
            return NO_ERROR;
        case Close:
            if (d.o.gone) d.closed.push_back(entry.swctl.hwnd);
            return act_on_window(d.hab, entry, d.o, d.change, d.targetPid);
        case Query: return NO_ERROR;
        // A program with several selected windows is asked once.
        case Kill: kill_target(d, entry.swctl.idProcess); return NO_ERROR;
        default: return act_on_window(d.hab, entry, d.o, d.change, d.targetPid);
    }
}

// A text-mode program belongs to the entry of the terminal (or command
// window) that shows its session, however deep below it it was started.
void find_text_session(Driver& d) {
    if (d.targetType != PROG_WINDOWABLEVIO) return;
    ULONG owner = find_text_session_owner(d.snapshot, d.targetPid, switch_entries(d.list.get()),
                                          d.entryCount);
    if (owner != 0) d.targetParentPid = owner;
}

void walk_entries(Driver& d) {
    const SWENTRY* entries = switch_entries(d.list.get());
    for (ULONG i = 0; i < d.entryCount && !d.stop; ++i) {
        if (!is_selected(d, entries[i])) continue;
        d.found = true;
        APIRET rc = dispatch(d, entries[i]);
        if (d.failed == NO_ERROR) d.failed = rc;
        if (!d.o.all && d.o.action != List) d.stop = true;
    }
}

// The instances of the executable in snapshot order: up to the first that
// owns an entry, or every one under /All. An instance without an entry must
// not hide a later one that has.
void walk_instances(Driver& d) {
    const QSPREC* instance = nullptr;
    while (!d.stop && next_instance(d, &instance) == NO_ERROR) {
        find_text_session(d);
        walk_entries(d);
    }
}

// One pass: read the window list, find the own session, walk the entries (for
// the instances of the executable). False when a failure ends the passes,
// with its code in *rc.
bool run_pass(Driver& d, APIRET* rc) {
    *rc = read_window_list(d.hab, d.list, &d.entryCount);
    if (*rc != NO_ERROR) return false;
    if (d.o.idKind == ProgramIdKind::ThisSession) {
        ULONG start = d.targetPid;
        d.targetPid =
            find_session_pid(d.snapshot, d.targetPid, switch_entries(d.list.get()), d.entryCount);
        if (d.targetPid == 0) {
            // A terminal that has just started may not have its window listed
            // yet: /WAIT asks again before it gives up.
            d.targetPid = start;
            *rc = kNotFound;
            if (d.o.wait && d.waitedMs < d.o.waitMs) return true;
            *rc = msg_print(MSG_NO_SESSION_PID, kNotFound);
            return false;
        }
        d.targetParentPid = d.targetPid;
    }
    *rc = kNotFound;
    if (d.o.idKind == ProgramIdKind::ExeName) {
        walk_instances(d);
    } else {
        if (d.o.idKind == ProgramIdKind::Pid) find_text_session(d);
        walk_entries(d);
    }
    return true;
}

bool waits_again(const Driver& d) { return !d.found && may_wait(d); }

APIRET run_passes(Driver& d) {
    APIRET rc = NO_ERROR;
    while (run_pass(d, &rc) && waits_again(d)) {
        wait_step(d);
        // An instance that starts meanwhile is seen by the next pass.
        if (APIRET refreshed = refresh_for_exe(d); refreshed != NO_ERROR) return refreshed;
    }
    return rc;
}

// Query /GOne: 0 once nothing is selected; with /WAIT the passes go on
// until then or until the time is up, 255 while something still is.
APIRET run_gone_query(Driver& d) {
    for (;;) {
        APIRET rc = NO_ERROR;
        d.found = false;
        d.stop = false;
        if (!run_pass(d, &rc)) return rc;
        if (!d.found) return NO_ERROR;
        if (!d.o.wait || d.waitedMs > d.o.waitMs) return kNotFound;
        wait_step(d);
        rc = refresh_for_exe(d);
        if (rc != NO_ERROR) return rc;
    }
}

bool any_closed_listed(Driver& d, APIRET* rc) {
    *rc = read_window_list(d.hab, d.list, &d.entryCount);
    if (*rc != NO_ERROR) return false;
    const SWENTRY* entries = switch_entries(d.list.get());
    for (ULONG i = 0; i < d.entryCount; ++i)
        for (HWND h : d.closed)
            if (entries[i].swctl.hwnd == h) return true;
    return false;
}

// Close /GOne: the windows asked to close are waited for, up to the /WAIT
// time; 0 when all have gone, 255 while one is still there.
APIRET wait_closed_gone(Driver& d) {
    for (ULONG waited = 0;; waited += kPassStepMs) {
        APIRET rc = NO_ERROR;
        bool listed = any_closed_listed(d, &rc);
        if (rc != NO_ERROR) return rc;
        if (!listed) return NO_ERROR;
        if (waited >= d.o.waitMs) return kNotFound;
        DosSleep(kPassStepMs);
    }
}

APIRET run_with_window_list(Driver& d) {
    d.hab = WinInitialize(0);
    if (d.hab == 0) return msg_print(MSG_NO_PM, 1);
    d.hmq = WinCreateMsgQueue(d.hab, 0);
    if (d.o.action == Query && d.o.gone) return run_gone_query(d);
    if (d.o.action == List && !d.o.json) print_list_header(d.o);
    APIRET rc = run_passes(d);
    if (d.o.json) d.json.print();
    if (d.found && d.failed == NO_ERROR && !d.closed.empty()) return wait_closed_gone(d);
    if (d.o.action == Kill) {
        APIRET killed = kill_finish(d.kills);
        if (d.failed == NO_ERROR) d.failed = killed;
    }
    if (d.found) return d.failed;
    // Nothing found where nothing could be looked for is no answer.
    if (d.focusUnknown) return ERROR_NOT_SUPPORTED;
    if (d.o.action != List) msg_print(MSG_NOT_FOUND, ERROR_FILE_NOT_FOUND);
    return rc;
}

APIRET run_after_snapshot(Driver& d) {
    CommandOptions& o = d.o;
    complete_defaults(o);
    if (o.titleIsPattern) {
        d.pattern = regex_compile_title(o.title);
        if (d.pattern == nullptr)
            return msg_print(MSG_BAD_PATTERN, ERROR_INVALID_PARAMETER, o.title);
    }
    d.change = prepare_position_change(o.action);
    if (o.exeName != nullptr) {
        d.exeName = normal_exe_name(o.exeName);
        o.exeName = d.exeName.c_str();
    }
    APIRET rc = resolve_identifier(d);
    if (o.gone && o.action == Query) {
        // The tool's own session never is gone while it asks.
        if (o.idKind == ProgramIdKind::ThisSession) return rc == NO_ERROR ? kNotFound : rc;
        if (o.idKind == ProgramIdKind::ExeName && rc == ERROR_FILE_NOT_FOUND) return NO_ERROR;
    }
    if (rc != NO_ERROR) return rc;
    bool noListNeeded =
        o.idKind == ProgramIdKind::ExeName || o.idKind == ProgramIdKind::ThisSession;
    if (o.action == List && o.idKind == ProgramIdKind::ExeName) o.all = true;
    if (o.action == Query && o.idKind == ProgramIdKind::ThisSession) return NO_ERROR;
    if (o.action == Kill && noListNeeded) return kill_without_window_list(d);
    return run_with_window_list(d);
}

}  // namespace

APIRET run_command(int argc, char** argv) {
    MessageSetup setup{"taskh", "TASKHERD_LANGUAGE"};
    APIRET rc = msg_init(&setup);
    if (rc != NO_ERROR) {
        std::printf("internal error: cannot initialize error message system.\n");
        return rc;
    }
    Driver d;
    rc = parse_command_line(argc, argv, &d.o);
    if (rc != NO_ERROR) return rc;
    if (d.o.helpAll) return show_full_help();
    if (d.o.helpActions) return show_help(1);
    if (d.o.helpIds) return show_help(2);
    if (d.o.version) return show_version();
    rc = proc_snapshot_open(&d.snapshot);
    if (rc != NO_ERROR) return clean_up(d, msg_print(MSG_NO_PROCESS_LIST, rc));
    return clean_up(d, run_after_snapshot(d));
}
