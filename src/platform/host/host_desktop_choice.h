// Connecting to the desktop of this environment, once per process.
#pragma once

#include "platform/host/desktop_interface.h"

// Connects to the chosen desktop unless connected; false when none is there.
bool desktop_connect();
void desktop_disconnect();
// True when a Wayland session left only its X desktop to connect to.
bool desktop_shows_only_x();
