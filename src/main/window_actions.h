// The window actions on a selected window-list entry and its frame window.
#pragma once

#include "main/command_line.h"

// The position change of an action; all zero for actions that need none.
PositionChange prepare_position_change(ActionCode action);

// Carries out the action on `entry`, through a PM copy of the tool when this
// process is not a PM process. 0; the low 16 bits of WinGetLastError (31,
// ERROR_GEN_FAILURE, where it holds none) for a refused position, focus or
// task-list change or a refused close request; or the PM copy's code.
// A failure leaves the window as it is.
APIRET act_on_window(HAB hab, const SWENTRY& entry, const CommandOptions& options,
                     const PositionChange& change, ULONG targetPid);
