// Waiting for a new size: the frame size a window manager settles on for a
// requested one.
#pragma once

#include <chrono>

#include "platform/host/desktop/desktop_interface.h"
#include "platform/host/desktop/x11/x11_connection.h"
#include "platform/host/desktop/x11/x11_geometry.h"

namespace taskherd::x11 {

// What a requested size may end as: within the client's minimum and maximum,
// in its resize steps, with the slack of a step. A size that changed to
// something else and then held still for a while is the manager's (or the
// client's) answer too: xterm under fluxbox sizes itself anew.
struct SizeWatch {
    long minW = 1, minH = 1, maxW = 1L << 16, maxH = 1L << 16, stepW = 1, stepH = 1;
    LONG fromWidth = 0, fromHeight = 0, lastWidth = -1, lastHeight = -1;
    std::chrono::steady_clock::time_point since{};
};

// The watch of a window whose state was `before` when the size was asked.
SizeWatch size_watch(const WindowState& before);
// True when the size of `now` is what the request `r` may end as.
// `sides` are the window's frame extents.
bool size_settled(const DesktopRequest& r, const DesktopWindow& now, const FrameExtents& sides,
                  SizeWatch* watch);

}  // namespace taskherd::x11
