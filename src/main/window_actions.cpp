// The window actions: Close, Tasklist, and the position, state and focus
// changes that only a PM process carries out.
#include "main/window_actions.h"

#include "main/pm_relaunch.h"
#include "msg/messages.h"

namespace {

// What a refusal reports when the system left no error code of its own.
constexpr APIRET kRefusedWithoutCode = 31;  // ERROR_GEN_FAILURE

// The last error; else `fallback`, or when that is none too, our own code.
APIRET refusal_code(HAB hab, APIRET fallback = NO_ERROR) {
    APIRET code = WinGetLastError(hab) & 0xFFFF;
    if (code != NO_ERROR) return code;
    return fallback != NO_ERROR ? fallback : kRefusedWithoutCode;
}

bool is_windowed(const SWCNTRL& c) {
    return c.bProgType == PROG_WINDOWABLEVIO || c.bProgType == PROG_WINDOWEDVDM;
}

// The close request fails when WM_QUIT has already ended the program, whose
// window is gone then; it is a failure only while the window is still there,
// or when it never was.
APIRET close_program(HAB hab, const SWCNTRL& c) {
    bool quit = WinPostMsg(c.hwnd, WM_QUIT, 0, 0);
    if (WinPostMsg(c.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0)) return NO_ERROR;
    APIRET code = refusal_code(hab);
    SWP still{};
    return quit && !WinQueryWindowPos(c.hwnd, &still) ? NO_ERROR : code;
}

ULONG new_visibility(ULONG current, ULONG mode) {
    if (mode == 1) return SWL_VISIBLE;
    if (mode == 2) return SWL_INVISIBLE;
    if (current & SWL_VISIBLE) return SWL_INVISIBLE;
    if (current & SWL_INVISIBLE) return SWL_VISIBLE;
    return current;
}

// WinChangeSwitchEntry answers with an error code of its own; the last error,
// where it holds one, is the convention.
APIRET change_task_list(HAB hab, const SWENTRY& entry, ULONG mode) {
    SWCNTRL changed = entry.swctl;
    changed.uchVisibility = new_visibility(changed.uchVisibility, mode);
    ULONG refused = WinChangeSwitchEntry(entry.hswitch, &changed);
    if (refused == 0) return NO_ERROR;
    return refusal_code(hab, refused & 0xFFFF);
}

// Applies the change to the frame window as a PM process.
APIRET change_position(HAB hab, const SWCNTRL& c, const CommandOptions& o,
                       const PositionChange& change, bool focus) {
    ULONG flags = change.flags;
    LONG cx = static_cast<LONG>(o.cx);
    LONG cy = static_cast<LONG>(o.cy);
    SWP current{};
    WinQueryWindowPos(c.hwnd, &current);
    if (change.adjust) {
        if (current.fl & (SWP_MINIMIZE | SWP_MAXIMIZE)) flags |= SWP_RESTORE | SWP_SHOW;
        if (current.fl & SWP_HIDE) flags |= SWP_SHOW;
    }
    // Pos without a size moves the window and keeps its size.
    if ((flags & SWP_SIZE) && cx == 0 && cy == 0) flags &= ~SWP_SIZE;
    if ((flags & SWP_MOVE) && !(flags & SWP_SIZE)) {
        cx = current.cx;
        cy = current.cy;
        flags |= SWP_SIZE;
    }
    if (!WinSetWindowPos(c.hwnd, change.behind, o.x, o.y, cx, cy, flags)) return refusal_code(hab);
    HWND client = WinWindowFromID(c.hwnd, FID_CLIENT);
    if (is_windowed(c) && client != 0) WinPostMsg(client, WM_PAINT, 0, 0);
    if (focus && !WinFocusChange(HWND_DESKTOP, client, 0)) return refusal_code(hab);
    return NO_ERROR;
}

// ON and OFF set the state, an empty value turns the present one round.
APIRET desktop_state_value(HAB hab, const SWCNTRL& c, ULONG what, ULONG mode, LONG* value) {
    if (mode != 0) {
        *value = mode == 1 ? 1 : 0;
        return NO_ERROR;
    }
    WINSTATE now{};
    if (!WinQueryWindowState(c.hwnd, &now)) return refusal_code(hab);
    *value = (what == WST_FULLSCREEN ? now.fFullscreen : now.fAbove) ? 0 : 1;
    return NO_ERROR;
}

// Workspace, full screen and above: the desktop's own states, which need no
// PM process.
APIRET change_desktop_state(HAB hab, const SWCNTRL& c, const CommandOptions& o, ULONG what) {
    LONG value = static_cast<LONG>(o.workspace);
    if (what != WST_WORKSPACE) {
        APIRET rc = desktop_state_value(hab, c, what, o.stateMode, &value);
        if (rc != NO_ERROR) return rc;
    }
    APIRET rc = WinSetWindowState(c.hwnd, what, value);
    if (rc == ERROR_INVALID_PARAMETER && what == WST_WORKSPACE)
        return msg_print(MSG_BAD_VALUE, ERROR_INVALID_PARAMETER, "WORKSPACE");
    return rc;
}

}  // namespace

PositionChange prepare_position_change(ActionCode action) { return action_row(action).change; }

APIRET act_on_window(HAB hab, const SWENTRY& entry, const CommandOptions& options,
                     const PositionChange& change, ULONG targetPid) {
    const ActionRow& row = action_row(options.action);
    const SWCNTRL& c = entry.swctl;
    // A text-mode window hears of a restore before the PM copy restores it.
    if ((row.change.flags & SWP_RESTORE) && is_windowed(c)) {
        WinPostMsg(c.hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    }
    if (row.needsPm) {
        bool isPm = false;
        APIRET rc = run_as_pm_process(&isPm, targetPid, options.idKind);
        if (!isPm) return rc;
    }
    switch (row.means) {
        case DesktopMeans::None: return NO_ERROR;
        case DesktopMeans::Close: return close_program(hab, c);
        case DesktopMeans::TaskList: return change_task_list(hab, entry, options.taskListMode);
        case DesktopMeans::Position: return change_position(hab, c, options, change, false);
        case DesktopMeans::Focus: return change_position(hab, c, options, change, true);
        case DesktopMeans::State: return change_desktop_state(hab, c, options, row.state);
    }
    return NO_ERROR;
}
