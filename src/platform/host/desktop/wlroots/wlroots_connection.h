// The Wayland connection of the generic wlroots desktop: the foreign-toplevel
// manager, a seat to activate with, the first output's size, and every
// toplevel the compositor announced with its latest complete state.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct wl_seat;
struct zwlr_foreign_toplevel_handle_v1;

namespace taskherd::wlroots {

struct Toplevel {
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    std::string title, appId;
    bool maximized = false, minimized = false, activated = false, fullscreen = false;
    bool closed = false;
    // What arrived since the last "done" event, applied by the next one.
    std::string pendingTitle, pendingAppId;
    std::vector<unsigned> pendingState;
    bool statePending = false;
};

// Connects to $WAYLAND_DISPLAY; false when it cannot, or when the compositor
// offers no foreign-toplevel manager.
bool wlroots_open();
void wlroots_close();
// Lets the compositor's pending events arrive; false when the connection broke.
bool wlroots_sync();
// The toplevels announced and not closed, in the order of their announcement.
std::vector<Toplevel*> wlroots_toplevels();
// The seat for activation, or null when the compositor offers none.
wl_seat* wlroots_seat();
// The first output's current mode; false before it is known.
bool wlroots_output_size(int* width, int* height);
// Sends the requests written so far.
void wlroots_flush();

}  // namespace taskherd::wlroots
