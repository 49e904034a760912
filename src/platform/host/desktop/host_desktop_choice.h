// Connecting to the desktop of this environment, once per process.
#pragma once

#include "platform/host/desktop/desktop_interface.h"

// Connects to the chosen desktop unless connected; false when none is there.
bool desktop_connect();
void desktop_disconnect();
// Says, once, which fallback the choice took: X11 beside a Wayland session
// that offers no window list, another desktop beside a stale SWAYSOCK.
void desktop_say_fallbacks();
// Says why no desktop connected: which were looked for.
void desktop_say_none_found();
