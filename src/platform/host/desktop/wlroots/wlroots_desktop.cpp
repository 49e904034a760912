// The generic wlroots desktop (wayfire, labwc, river, Hyprland, and sway
// without its IPC): the foreign-toplevel protocol lists windows with title
// and state, and activates, minimizes, maximizes and closes them. It tells
// no pid and no geometry, and cannot move, size, restack or hide a window.
#include <wayland-client.h>

#include "platform/host/desktop/desktop_interface.h"
#include "platform/host/desktop/host_desktop_wait.h"
#include "platform/host/desktop/wlroots/wayland_library.h"
#include "platform/host/desktop/wlroots/wlroots_connection.h"
#include "platform/host/desktop/wlroots/wlroots_handles.h"
#include "wlr-foreign-toplevel-client.h"

namespace taskherd::wlroots {

namespace {

// Serves the desktop interface from the toplevels that the connection keeps. No handle is stored
// between calls: find makes a roundtrip, computes the handles of the open toplevels again and
// compares. The calls that change state then write requests, and wait_until syncs until the
// reported state matches or the wait ends. Closing a window returns once its request is sent.
constexpr unsigned kUnsupported =
    DESKTOP_HIDE | DESKTOP_MOVE | DESKTOP_SIZE | DESKTOP_RAISE | DESKTOP_LOWER;

// The pointer belongs to the connection and lasts until wlroots_close; the window is a copy from
// the moment of the lookup.
struct Found {
    Toplevel* toplevel = nullptr;
    DesktopWindow window;
};

DesktopWindow window_of(const Toplevel& t, ULONG handle) {
    DesktopWindow w;
    w.handle = handle;
    w.title = t.title;
    w.minimized = t.minimized;
    // A full-screen window counts as maximized here, even when the compositor reports only the
    // full-screen state.
    w.maximized = t.maximized || t.fullscreen;
    return w;
}

// The toplevels as the compositor reports them now; false when it cannot be
// asked.
bool current_windows(std::vector<Found>* out) {
    // Cleared before the sync, so that a failure leaves an empty list; find relies on this.
    out->clear();
    if (!wlroots_sync()) return false;
    std::vector<Toplevel*> toplevels = wlroots_toplevels();
    std::vector<ToplevelName> names;
    for (const Toplevel* t : toplevels) names.push_back({t->appId, t->title});
    // The handles are worked out for the whole list together, index by index. Where two windows
    // share app id and title, the earlier gets the handle of the hash and the later the next free
    // one; once the earlier has closed, the later is given the first handle.
    std::vector<ULONG> handles = toplevel_handles(names);
    for (std::size_t i = 0; i < toplevels.size(); ++i) {
        out->push_back({toplevels[i], window_of(*toplevels[i], handles[i])});
    }
    return true;
}

// The result of current_windows is not needed: after a failed sync the list is empty, and the
// handle counts as not found.
bool find(ULONG handle, Found* out) {
    std::vector<Found> windows;
    current_windows(&windows);
    for (const Found& f : windows) {
        if (f.window.handle == handle) {
            *out = f;
            return true;
        }
    }
    return false;
}

// Waits until the toplevel's state, as the compositor reports it, holds.
template <typename Holds>
int wait_until(Toplevel* t, Holds holds) {
    wlroots_flush();
    // Each check makes a roundtrip first, so `holds` sees fresh flags. A toplevel that closes
    // meanwhile can no longer satisfy it, and the result is DESKTOP_NOT_TAKEN.
    bool done = wait_for([t, &holds] { return wlroots_sync() && !t->closed && holds(*t); });
    return done ? DESKTOP_DONE : DESKTOP_NOT_TAKEN;
}

// On failure the caller's list is left as it was.
bool wlroots_list(std::vector<DesktopWindow>* out) {
    std::vector<Found> windows;
    if (!current_windows(&windows)) return false;
    out->clear();
    for (const Found& f : windows) out->push_back(f.window);
    return true;
}

int wlroots_query(ULONG handle, DesktopWindow* out) {
    Found f;
    if (!find(handle, &f)) return DESKTOP_NO_WINDOW;
    *out = f.window;
    return DESKTOP_DONE;
}

int wlroots_change(const DesktopRequest& r) {
    // Refused as a whole before anything is sent: DESKTOP_MOVE together with DESKTOP_MAXIMIZE does
    // not maximize either.
    if (r.changes & kUnsupported) return DESKTOP_UNSUPPORTED;
    Found f;
    if (!find(r.handle, &f)) return DESKTOP_NO_WINDOW;
    zwlr_foreign_toplevel_handle_v1* h = f.toplevel->handle;
    unsigned c = r.changes;
    // A restore joined with minimize or maximize ends in that state, so only a restore alone is
    // checked for a plain window.
    bool restores = (c & DESKTOP_RESTORE) && !(c & (DESKTOP_MINIMIZE | DESKTOP_MAXIMIZE));
    // The unset requests go before the set requests: with DESKTOP_RESTORE and DESKTOP_MAXIMIZE the
    // window is first unset, then maximized, and so ends maximized.
    if (c & DESKTOP_RESTORE) {
        wayland_request(h, ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_UNSET_MAXIMIZED);
        if (f.toplevel->fullscreen) {
            wayland_request(h, ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_UNSET_FULLSCREEN);
        }
    }
    if (c & (DESKTOP_RESTORE | DESKTOP_UNMINIMIZE)) {
        wayland_request(h, ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_UNSET_MINIMIZED);
    }
    if (c & DESKTOP_MAXIMIZE) wayland_request(h, ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_SET_MAXIMIZED);
    if (c & DESKTOP_MINIMIZE) wayland_request(h, ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_SET_MINIMIZED);
    // Each asked change must show in the reported flags. For DESKTOP_RESTORE with
    // DESKTOP_MINIMIZE, `restores` is false and only `minimized` counts; for DESKTOP_RESTORE alone
    // all three flags must be off.
    return wait_until(f.toplevel, [c, restores](const Toplevel& t) {
        if ((c & DESKTOP_MINIMIZE) && !t.minimized) return false;
        if ((c & DESKTOP_MAXIMIZE) && !t.maximized) return false;
        if ((c & DESKTOP_UNMINIMIZE) && t.minimized) return false;
        return !restores || !(t.minimized || t.maximized || t.fullscreen);
    });
}

int wlroots_activate(ULONG handle) {
    Found f;
    if (!find(handle, &f)) return DESKTOP_NO_WINDOW;
    // The activate request needs a seat as its argument. The handle is checked first, so an
    // unknown one gives DESKTOP_NO_WINDOW even without a seat.
    if (wlroots_seat() == nullptr) return DESKTOP_UNSUPPORTED;
    wayland_request(f.toplevel->handle, ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_ACTIVATE, wlroots_seat());
    return wait_until(f.toplevel, [](const Toplevel& t) { return t.activated; });
}

int wlroots_close_window(ULONG handle) {
    Found f;
    if (!find(handle, &f)) return DESKTOP_NO_WINDOW;
    // Only a request: the application may ask its user first or stay open. DESKTOP_DONE therefore
    // means sent, not closed.
    wayland_request(f.toplevel->handle, ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_CLOSE);
    wlroots_flush();
    return DESKTOP_DONE;
}

int wlroots_app_names(ULONG handle, std::vector<std::string>* out) {
    Found f;
    if (!find(handle, &f)) return DESKTOP_NO_WINDOW;
    // Appends without clearing the list; an empty app id adds nothing, and the call still
    // succeeds.
    if (!f.toplevel->appId.empty()) out->push_back(f.toplevel->appId);
    return DESKTOP_DONE;
}

// The protocol tells no workspace and no stacking: only the focus and full
// screen are known.
int wlroots_query_state(ULONG handle, DesktopState* out) {
    Found f;
    if (!find(handle, &f)) return DESKTOP_NO_WINDOW;
    out->workspace = WKS_NONE;
    out->focused = f.toplevel->activated;
    out->fullscreen = f.toplevel->fullscreen;
    return DESKTOP_DONE;
}

int wlroots_set_state(ULONG handle, ULONG what, LONG value) {
    if (what != WST_FULLSCREEN) return DESKTOP_UNSUPPORTED;
    Found f;
    if (!find(handle, &f)) return DESKTOP_NO_WINDOW;
    // Any value but 0 turns full screen on.
    bool on = value != 0;
    // No output named: the compositor chooses, as for its own key binding.
    wayland_request(f.toplevel->handle, on ? ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_SET_FULLSCREEN
                                           : ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_UNSET_FULLSCREEN);
    return wait_until(f.toplevel, [on](const Toplevel& t) { return t.fullscreen == on; });
}

bool wlroots_screen_size(LONG* width, LONG* height) {
    int w = 0, h = 0;
    if (!wlroots_output_size(&w, &h)) return false;
    *width = w;
    *height = h;
    return true;
}

}  // namespace

const DesktopInterface desktop_interface = {
    .name = "wlroots",
    .connect = wlroots_open,
    .disconnect = wlroots_close,
    .list = wlroots_list,
    .query = wlroots_query,
    .change = wlroots_change,
    .activate = wlroots_activate,
    .close = wlroots_close_window,
    .set_task_list = nullptr,
    .screen_size = wlroots_screen_size,
    .app_names = wlroots_app_names,
    .query_state = wlroots_query_state,
    .set_state = wlroots_set_state,
};

}  // namespace taskherd::wlroots
