// Where a window is and what state it is in: the frame rectangle with the
// origin at the top left of the screen, and the minimized, maximized and
// hidden flags.
#pragma once

#include <xcb/xcb_icccm.h>

#include "platform/host/desktop_interface.h"
#include "platform/host/x11/x11_connection.h"

struct FrameExtents {
    long left = 0, right = 0, top = 0, bottom = 0;
};

// The invisible margin (its shadow) that a client drawing its own frame
// keeps inside its window, as _GTK_FRAME_EXTENTS announces it.
FrameExtents client_margin(Window w);
// What lies between the client window and its visible frame on each side:
// the manager's frame, less the invisible margin of a client that draws its
// own (so a side may be negative).
FrameExtents frame_extents(Window w);
// _NET_WM_DESKTOP of `w`; false when it has none.
bool window_desktop(Window w, unsigned long* out);
constexpr unsigned long kAllDesktops = 0xFFFFFFFF;
// True when `w` belongs to a virtual desktop that is not shown now.
bool on_other_desktop(Window w);
// True when `w` is mapped and all its ancestors too.
bool window_viewable(Window w);
// True when `w` is minimized: Iconic on the desktop shown now (or Iconic and
// hidden by its manager on another), or hidden by its manager and not shown.
bool window_minimized(Window w);
// The ICCCM WM_STATE of `w` (WithdrawnState when it has none).
long icccm_state(Window w);
// True when `w` is withdrawn or carries our hidden mark.
bool window_hidden(Window w);
// True when the manager shows `w` maximized in either direction: a manager
// that takes both back one after the other shows the first alone for a
// moment. Only a state the manager announces counts.
bool maximized_either_way(Window w);
// True when `frame` (of client `w`) fills the work area of the desktop shown
// now, under a window manager: how a manager that sets no maximized state
// (fvwm) shows a maximize.
bool fills_work_area(Window w, const DesktopWindow& frame);
LONG screen_height();
// WM_NORMAL_HINTS of `w`; false when it has none.
bool read_size_hints(Window w, xcb_size_hints_t* out);

// The frame rectangle and the minimized, maximized and hidden flags; false
// when the window is gone.
bool query_frame(Window w, DesktopWindow* out);
// The minimized, maximized and hidden flags alone; false when the window is
// gone.
bool query_state(Window w, DesktopWindow* out);
