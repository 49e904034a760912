// The X11 desktop's entries of the desktop interface, each served in the
// file of its kind.
#pragma once

#include "platform/host/desktop/desktop_interface.h"

namespace taskherd::x11 {

bool x11_list(std::vector<DesktopWindow>* out);

int x11_query(ULONG handle, DesktopWindow* out);
bool x11_screen_size(LONG* width, LONG* height);
int x11_change(const DesktopRequest& request);

int x11_activate(ULONG handle);
int x11_close(ULONG handle);
int x11_set_task_list(ULONG handle, bool visible);

// x11_state_extra.cpp: WM_CLASS, the active window, desktop, full screen, above.
int x11_app_names(ULONG handle, std::vector<std::string>* out);
int x11_query_state(ULONG handle, DesktopState* out);
int x11_set_state(ULONG handle, ULONG what, LONG value);

}  // namespace taskherd::x11
