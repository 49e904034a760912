// Where a window is and what state it is in, in PM's terms: the frame
// rectangle with the origin at the bottom left of the screen, and the
// minimized, maximized and hidden flags.
#pragma once

#include "platform/host/host_desktop_x11.h"
#include "platform/os2.h"

struct FrameExtents {
    long left = 0, right = 0, top = 0, bottom = 0;
};

FrameExtents frame_extents(Window w);
// The ICCCM WM_STATE of `w` (WithdrawnState when it has none).
long icccm_state(Window w);
// True when `w` is withdrawn or carries our hidden mark.
bool window_hidden(Window w);
LONG screen_width();
LONG screen_height();

// The frame rectangle and the SWP_MINIMIZE, SWP_MAXIMIZE and SWP_HIDE flags;
// false when the window is gone.
bool query_frame(Window w, SWP* out);
