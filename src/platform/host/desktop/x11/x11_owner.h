// The process that owns a window, taken only from a source about this
// machine, so that a kill never reaches a local process by a remote number.
#pragma once

#include <xcb/res.h>

#include <string_view>

#include "platform/host/desktop/x11/x11_connection.h"
#include "platform/os2.h"

namespace taskherd::x11 {

// True when `machine` (a WM_CLIENT_MACHINE) names this host: its host name
// or its fully qualified name, without regard to case.
bool names_this_host(std::string_view machine);

// The owner's sources of one window, asked for together.
struct OwnerAsk {
    PropertyAsk machine, pid;
    xcb_res_query_client_ids_cookie_t server{};
};
OwnerAsk ask_owner(Window w);
// Asks, beside the windows' owners, for every client the server knows: a
// _NET_WM_PID is only taken when a connection of that pid is among them.
void ask_server_clients();
// The owner of the window asked about: 0 when WM_CLIENT_MACHINE names
// another host or when the server's pids are not those of the tool's pid
// namespace; else the client's pid as the server knows it (X-Resource),
// else _NET_WM_PID of a process connected to the server; 0 when neither is
// there.
PID take_owner(const OwnerAsk& ask);

}  // namespace taskherd::x11
