// A desktop that is never there and has no means for any action: the shape
// every family fills in, and where a new one starts. To add a family, copy
// this directory under the family's name, give it a range of its own in
// desktop_handles.h, declare its table in desktop_interface.h, add its
// TASKHERD_DESKTOP_* switch (CMakeLists.txt, desktop_families.h.in,
// desktop.cmake) and its entry in the probe order of host_desktop_choice.cpp.
// This one has no entry there, so no user ever meets it.
#include "platform/host/desktop/desktop_interface.h"

namespace taskherd::unsupported {

namespace {

bool connect() { return false; }

void disconnect() {}

bool list(std::vector<DesktopWindow>*) { return false; }

int query(ULONG, DesktopWindow*) { return DESKTOP_UNSUPPORTED; }

int change(const DesktopRequest&) { return DESKTOP_UNSUPPORTED; }

int activate(ULONG) { return DESKTOP_UNSUPPORTED; }

int close(ULONG) { return DESKTOP_UNSUPPORTED; }

int set_task_list(ULONG, bool) { return DESKTOP_UNSUPPORTED; }

bool screen_size(LONG*, LONG*) { return false; }

int app_names(ULONG, std::vector<std::string>*) { return DESKTOP_UNSUPPORTED; }

int query_state(ULONG, DesktopState*) { return DESKTOP_UNSUPPORTED; }

int set_state(ULONG, ULONG, LONG) { return DESKTOP_UNSUPPORTED; }

}  // namespace

const DesktopInterface desktop_interface = {
    .name = "unsupported",
    .connect = connect,
    .disconnect = disconnect,
    .list = list,
    .query = query,
    .change = change,
    .activate = activate,
    .close = close,
    .set_task_list = set_task_list,
    .screen_size = screen_size,
    .app_names = app_names,
    .query_state = query_state,
    .set_state = set_state,
};

}  // namespace taskherd::unsupported
