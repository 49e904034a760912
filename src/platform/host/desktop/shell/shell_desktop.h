// The desktop interface for desktops that answer over D-Bus with the JSON
// window list of shell_windows.h (KWin's script, our GNOME Shell extension):
// each gives only its transport, and the reading, checking and waiting are
// done here once.
#pragma once

#include <string>
#include <vector>

#include "platform/host/desktop/shell/shell_windows.h"

namespace taskherd::shell {

struct ShellTransport {
    // The JSON window list; false when the desktop did not answer.
    bool (*list)(std::string* json);
    // Each asks the desktop to act on its window `id` and answers
    // DESKTOP_DONE when it was asked, DESKTOP_NO_WINDOW when the window is
    // gone, DESKTOP_NOT_TAKEN when the desktop did not answer. Where the
    // desktop answers with its list as it stands once it has acted, that
    // list is in `after` (else it is left empty): the state read back in
    // the same call.
    // A change comes with the whole frame: the parts not to move or size
    // are the window's own.
    int (*change)(const std::string& id, const DesktopRequest& r, std::string* after);
    int (*activate)(const std::string& id, std::string* after);
    int (*close)(const std::string& id);
    // Null where the desktop keeps no task-bar flag that others may set.
    int (*set_task_list)(const std::string& id, bool visible, std::string* after);
    // Moves to workspace `value` (WST_WORKSPACE) or sets full screen or
    // above; null where the desktop has no means for these.
    int (*set_state)(const std::string& id, ULONG what, LONG value, std::string* after) = nullptr;
};

// Takes `json`, the list the desktop answered with while connecting, as the
// one just read, so that the command's first look at the windows asks
// nothing more.
void shell_list_read(const ShellTransport& t, const std::string& json);

bool shell_list(const ShellTransport& t, std::vector<DesktopWindow>* out);
int shell_query(const ShellTransport& t, ULONG handle, DesktopWindow* out);
int shell_change(const ShellTransport& t, const DesktopRequest& r);
int shell_activate(const ShellTransport& t, ULONG handle);
int shell_close(const ShellTransport& t, ULONG handle);
int shell_set_task_list(const ShellTransport& t, ULONG handle, bool visible);
bool shell_screen_size(const ShellTransport& t, LONG* width, LONG* height);
int shell_app_names(const ShellTransport& t, ULONG handle, std::vector<std::string>* out);
int shell_query_state(const ShellTransport& t, ULONG handle, DesktopState* out);
int shell_set_state(const ShellTransport& t, ULONG handle, ULONG what, LONG value);

// The desktop interface of the desktop with transport `T`.
template <const ShellTransport& T>
constexpr DesktopInterface shell_desktop_interface(const char* name, bool (*connect)(),
                                                   void (*disconnect)()) {
    return {
        name,
        connect,
        disconnect,
        [](std::vector<DesktopWindow>* out) { return shell_list(T, out); },
        [](ULONG handle, DesktopWindow* out) { return shell_query(T, handle, out); },
        [](const DesktopRequest& r) { return shell_change(T, r); },
        [](ULONG handle) { return shell_activate(T, handle); },
        [](ULONG handle) { return shell_close(T, handle); },
        [](ULONG handle, bool visible) { return shell_set_task_list(T, handle, visible); },
        [](LONG* width, LONG* height) { return shell_screen_size(T, width, height); },
        [](ULONG handle, std::vector<std::string>* out) { return shell_app_names(T, handle, out); },
        [](ULONG handle, DesktopState* out) { return shell_query_state(T, handle, out); },
        [](ULONG handle, ULONG what, LONG value) {
            return shell_set_state(T, handle, what, value);
        },
    };
}

}  // namespace taskherd::shell
