// Where a window is and what state it is in: the frame rectangle with the
// origin at the top left of the screen, and the minimized, maximized and
// hidden flags, all read from the server in one round trip.
#pragma once

#include <xcb/xcb_icccm.h>

#include <vector>

#include "platform/host/desktop/desktop_interface.h"
#include "platform/host/desktop/x11/x11_connection.h"

namespace taskherd::x11 {

struct FrameExtents {
    long left = 0, right = 0, top = 0, bottom = 0;
};

// Everything about one window that its geometry and state are judged by,
// asked for at once.
struct WindowState {
    Window window = 0;
    unsigned int sequence = 0;  // the number of the first request that read it
    WindowAttributes attributes;
    long rootX = 0, rootY = 0;
    FrameExtents frame, margin;  // _NET_FRAME_EXTENTS, _GTK_FRAME_EXTENTS
    std::vector<unsigned long> netState;
    long icccm = XCB_ICCCM_WM_STATE_WITHDRAWN;
    bool hasDesktop = false, hasShown = false, marked = false;
    unsigned long desktop = 0, shown = 0;  // _NET_WM_DESKTOP, the root's current one
    bool hasHints = false, hasAllowed = false;
    xcb_size_hints_t hints{};            // WM_NORMAL_HINTS
    std::vector<unsigned long> allowed;  // _NET_WM_ALLOWED_ACTIONS
};
// The state of `w`; false when the window is gone.
bool read_window_state(Window w, WindowState* out);
// False when the window manager says, in the window's _NET_WM_ALLOWED_ACTIONS,
// that it does not allow one of `actions`; true when it allows them all or
// keeps no such list.
bool manager_allows(const WindowState& s, const std::vector<Atom>& actions);

// What lies between the client window and its visible frame on each side:
// the manager's frame, less the invisible margin of a client that draws its
// own (so a side may be negative). With `margin`, that margin (its shadow,
// as _GTK_FRAME_EXTENTS announces it) from the same round trip.
FrameExtents frame_extents(Window w, FrameExtents* margin = nullptr);
FrameExtents frame_extents(const WindowState& s);
// _NET_WM_DESKTOP of `w`; false when it has none.
bool window_desktop(Window w, unsigned long* out);
constexpr unsigned long kAllDesktops = 0xFFFFFFFF;
// True when the window belongs to a virtual desktop that is not shown now.
bool on_other_desktop(const WindowState& s);
bool on_other_desktop(Window w);
// True when the window is mapped and all its ancestors too.
bool window_viewable(const WindowState& s);
// True when the window is minimized: Iconic on the desktop shown now (or
// Iconic and hidden by its manager on another), or hidden by its manager
// and not shown.
bool window_minimized(const WindowState& s);
bool window_minimized(Window w);
// True when the window is unmapped and, under a manager, withdrawn.
bool window_withdrawn(const WindowState& s);
// True when the manager shows the window maximized in either direction: a
// manager that takes both back one after the other shows the first alone
// for a moment. Only a state the manager announces counts.
bool maximized_either_way(const WindowState& s);
// True when `frame` (of the window read as `s`) fills the work area shown
// now, under a window manager: how a manager that sets no maximized state
// (fvwm) shows a maximize.
bool fills_work_area(const WindowState& s, const DesktopWindow& frame);
LONG screen_height();
// WM_NORMAL_HINTS of `w`; false when it has none.
bool read_size_hints(Window w, xcb_size_hints_t* out);

// The frame rectangle and the minimized, maximized and hidden flags of a
// window read.
void state_frame(const WindowState& s, DesktopWindow* out);

}  // namespace taskherd::x11
