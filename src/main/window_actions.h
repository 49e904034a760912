// The window actions on a selected window-list entry and its frame window.
#pragma once

#include "main/command_line.h"

struct PositionChange {
    ULONG flags;   // SWP flags for WinSetWindowPos
    HWND behind;   // the window to insert behind; 0 keeps the z-order
    bool adjust;   // complete the flags from the window's current state
};

// The position change of an action; all zero for actions that need none.
PositionChange prepare_position_change(ActionCode action);

// Carries out the action on `entry`, through a PM copy of the tool when this
// process is not a PM process. Failures leave the window as it is. Returns 0,
// or the code of a relaunch that could not be made or the copy's result.
APIRET act_on_window(const SWENTRY& entry, const CommandOptions& options,
                   const PositionChange& change, ULONG targetPid);
