// The process that owns a window, taken only from a source about this
// machine, so that a kill never reaches a local process by a remote number.
#pragma once

#include <string_view>

#include "platform/host/x11/x11_connection.h"
#include "platform/os2.h"

// True when `machine` (a WM_CLIENT_MACHINE) names this host: its host name
// or its fully qualified name, without regard to case.
bool names_this_host(std::string_view machine);
// The owner of `w`: 0 when WM_CLIENT_MACHINE names another host or when the
// server's pids are not those of the tool's pid namespace; else the client's
// pid as the server knows it (X-Resource), else _NET_WM_PID of a process
// connected to the server; 0 when neither is there.
PID window_owner(Window w);
