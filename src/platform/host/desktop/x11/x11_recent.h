// What this command read of the desktop since it last changed it: the facts
// of the windows of the last listing and the states of the windows looked up
// since. The calls that ask about one window after another are answered from
// it, so a step reads each window once. Every call that changes the desktop
// forgets it before it sends a request, and so does a new listing; a state
// is read anew once an event has come after it, or after a moment.
#pragma once

#include <unordered_map>

#include "platform/host/desktop/x11/x11_facts.h"
#include "platform/host/desktop/x11/x11_geometry.h"

namespace taskherd::x11 {

void keep_listed_facts(const RootFacts& root, std::unordered_map<Window, WindowFacts> windows);
// The root's and the window's facts as the last listing read them; false
// when it did not list `w`.
bool listed_facts(Window w, RootFacts* root, WindowFacts* out);
// The state of `w` read since the last change and still current, else read
// now and kept; false when the window is gone.
bool recent_window_state(Window w, WindowState* out);
// Keeps a state read back after a change, which it proved.
void keep_window_state(const WindowState& s);
void forget_recent_reads();

}  // namespace taskherd::x11
