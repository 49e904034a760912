// The window list that KWin's script and our GNOME Shell extension answer
// with, one JSON text of the same shape from both, and what it tells about a
// request: whether the state read back shows it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/host/desktop/desktop_interface.h"

namespace taskherd::shell {

// One listed window with what the desktop interface does not carry.
struct ShellWindow {
    DesktopWindow window;
    std::string id;                 // the compositor's own id of the window
    long stacking = 0;              // higher is nearer the top
    bool active = false;            // it has the focus
    std::vector<std::string> apps;  // its application names, the first shown first
    LONG workspace = WKS_NONE;      // 1 = the first; WKS_ALL on every one
    bool fullscreen = false, above = false;
};

struct ShellList {
    LONG screenWidth = 0, screenHeight = 0;
    // The number of workspaces; 0 where the desktop's answer tells none of
    // them (and so no workspace, full screen or above state either).
    LONG workspaces = 0;
    std::vector<ShellWindow> windows;
};

// The handle of a window: an X window keeps its X id; a Wayland window's
// derives from the compositor's id, which lasts as long as the window does
// (a decimal sequence number by its low 31 bits, any other text by a hash),
// with the top bit set.
ULONG shell_handle(unsigned long xid, std::string_view id);

// Reads an answer of the form
//   {"screen": {"width": W, "height": H},
//    "windows": [{"id": "...", "xid": N, "title": "...", "pid": N,
//                 "x": N, "y": N, "width": N, "height": N, "minimized": B,
//                 "maximized": B, "skipTaskbar": B, "stacking": N,
//                 "active": B, "apps": ["..."], "workspace": N (0 every one),
//                 "fullscreen": B, "above": B}, ...],
//    "workspaces": N}
// false when it is not one.
bool shell_list_parse(std::string_view json, ShellList* out);

// The listed window of `handle`, or null.
const ShellWindow* shell_list_find(const ShellList& list, ULONG handle);

// True when `now` shows every change of `r`, within `slack` pixels of the
// size asked for (clients round their size to their own steps).
bool shell_request_shows(const ShellList& now, const DesktopRequest& r, LONG slack);

}  // namespace taskherd::shell
