// The two halves of the host backend, each filling its entries of the table:
// processes, files, modules, sessions and language from /proc and the locale;
// the window list and windows from the desktop (X11 or Wayland).
#pragma once

#include "platform/backend.h"

// start, finish, and every Dos* entry.
void host_process_fill(PlatformBackend& backend);
// Every Win* entry.
void host_desktop_fill(PlatformBackend& backend);
