// Where a window is and what state it is in: the frame rectangle with the
// origin at the top left of the screen, and the minimized, maximized and
// hidden flags.
#pragma once

#include "platform/host/desktop_interface.h"
#include "platform/host/x11/x11_connection.h"

struct FrameExtents {
    long left = 0, right = 0, top = 0, bottom = 0;
};

FrameExtents frame_extents(Window w);
// The ICCCM WM_STATE of `w` (WithdrawnState when it has none).
long icccm_state(Window w);
// True when `w` is withdrawn or carries our hidden mark.
bool window_hidden(Window w);
LONG screen_height();

// The frame rectangle and the minimized, maximized and hidden flags; false
// when the window is gone.
bool query_frame(Window w, DesktopWindow* out);
