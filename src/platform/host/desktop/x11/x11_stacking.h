// Where a window stands in the stacking order, judged as a window manager
// stacks: within the window's layer, its own dialogs above it.
#pragma once

#include "platform/host/desktop/x11/x11_connection.h"

namespace taskherd::x11 {

// True when `w` is at the top (or bottom) of its layer among the windows
// that can be seen: above it only windows of other layers and its own
// transients, or below it only other layers and the windows it is transient
// for.
bool stacked_at(Window w, bool top);
// Restacks the frame of `w` itself just above the highest (below the
// lowest) window of its layer, its own transients above it: for a manager
// that takes no restacking request (fluxbox), whose frames are override-
// redirect windows that any client may restack.
void restack_frame_in_layer(Window w, bool top);

}  // namespace taskherd::x11
