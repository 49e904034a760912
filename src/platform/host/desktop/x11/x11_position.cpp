// Position and state changes on the X desktop: each change becomes the EWMH
// request (or the plain Xlib call where no window manager runs), and the call
// waits until the window's state read back from the server shows it.
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/host/desktop/x11/x11_calls.h"
#include "platform/host/desktop/x11/x11_geometry.h"
#include "platform/host/desktop/x11/x11_hidden.h"
#include "platform/host/desktop/x11/x11_size_watch.h"
#include "platform/host/desktop/x11/x11_stacking.h"

namespace taskherd::x11 {

namespace {

constexpr long kMoveAndSize = 0xF << 8;  // _NET_MOVERESIZE_WINDOW: x, y, width, height
// How long a manager has to restack or to map a minimized window before it
// is asked again (the frame restacked directly, the window mapped again).
constexpr int kAskAgainMs = 250;
// A new size holds once the window's geometry has been still this long: a
// client that keeps to resize steps may size itself anew once the manager
// has sized it (xterm under fluxbox), others have no reason to. Waiting for
// that ends after a while even on a window that keeps changing.
constexpr auto kStillWithSteps = std::chrono::milliseconds(15);
constexpr auto kStill = std::chrono::milliseconds(3);
constexpr auto kStillAtMost = std::chrono::milliseconds(250);
constexpr int kRounds = 3;

// The bottom left corner is what a position names, and what a new size
// keeps: within a pixel.
bool corner_placed(const DesktopRequest& r, const DesktopWindow& now) {
    if (!(r.changes & (DESKTOP_MOVE | DESKTOP_SIZE))) return true;
    return std::abs(now.left - r.left) <= 1 &&
           std::abs((now.top + now.height) - (r.top + r.height)) <= 1;
}

void show(Window w) {
    unmark_hidden(w);
    xcb_map_window(desktop()->connection, w);
}

// Withdraws `w` as a client does (ICCCM 4.1.4): unmapped, and a synthetic
// UnmapNotify to the root for a manager that keeps the window iconic.
void hide(Window w) {
    const Desktop& d = *desktop();
    mark_hidden(w);
    xcb_unmap_window(d.connection, w);
    xcb_unmap_notify_event_t e{};
    e.response_type = XCB_UNMAP_NOTIFY;
    e.event = d.root;
    e.window = w;
    xcb_send_event(d.connection, 0, d.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
}

// Asks the manager to activate `w`, as a pager asks.
void ask_to_activate(Window w) {
    send_to_root(w, desktop()->atoms.activeWindow, kSourcePager, static_cast<long>(server_time()));
}

// Brings a minimized window back. Asked `again`, or where a manager keeps
// a minimized window mapped (mutter) and so sees no map request, it asks
// the manager to activate the window, as a pager does: cwm maps no iconic
// window on request either.
void unminimize(Window w, bool again) {
    WindowState s;
    if (!read_window_state(w, &s) || !window_minimized(s)) return;
    const Desktop& d = *desktop();
    bool mapped = s.attributes.map_state != XCB_MAP_STATE_UNMAPPED;
    if ((again || mapped) && wm_supports(d.atoms.activeWindow)) {
        ask_to_activate(w);
        return;
    }
    // Mapping an iconic window asks for the normal state (ICCCM 4.1.4); a
    // window of another desktop is Iconic too, and stays where it is.
    xcb_map_window(d.connection, w);
}

// True when a change of _NET_WM_STATE reaches someone who acts on it: the
// window manager, or the one that maps the window later. Without an EWMH
// manager a mapped window's state is only what this tool wrote.
bool state_heard(Window w) {
    WindowAttributes a;
    return wm_running() || (window_exists(w, &a) && a.map_state == XCB_MAP_STATE_UNMAPPED);
}

// Moves the client window itself so that it stands at (x, y), as a client
// asks (ICCCM 4.1.5): a managing window manager puts the frame's top left
// corner at the given place unless the client keeps static gravity (awesome
// does so; wmctrl asks that way).
void move_client(Window w, long x, long y, const int* size) {
    xcb_size_hints_t h{};
    bool fixed = read_size_hints(w, &h) && (h.flags & XCB_ICCCM_SIZE_HINT_P_WIN_GRAVITY) &&
                 h.win_gravity == XCB_GRAVITY_STATIC;
    if (wm_running() && !fixed) {
        FrameExtents e = frame_extents(w), m = client_margin(w);
        x -= e.left + m.left;
        y -= e.top + m.top;
    }
    uint32_t values[] = {static_cast<uint32_t>(static_cast<int32_t>(x)),
                         static_cast<uint32_t>(static_cast<int32_t>(y)), 0, 0};
    uint16_t mask = XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
    if (size != nullptr) {
        values[2] = static_cast<uint32_t>(size[0]);
        values[3] = static_cast<uint32_t>(size[1]);
        mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
    }
    xcb_configure_window(desktop()->connection, w, mask, values);
}

// Asks for the frame's bottom left corner where the request puts it, so a
// size that the manager rounds or refuses keeps that corner.
void move_resize(const DesktopRequest& r) {
    const Desktop& d = *desktop();
    FrameExtents e = frame_extents(r.handle);
    int width = std::max<long>(1, r.width - e.left - e.right);
    int height = std::max<long>(1, r.height - e.top - e.bottom);
    long bottom = r.top + r.height;
    if (wm_supports(d.atoms.moveResize)) {
        // South-west gravity: the client's bottom left corner as asked becomes
        // the frame's (ICCCM 4.1.2.3); the manager's frame holds the margin.
        FrameExtents m = client_margin(r.handle);
        long flags = XCB_GRAVITY_SOUTH_WEST | (kSourcePager << 12) | kMoveAndSize;
        send_to_root(r.handle, d.atoms.moveResize, flags, r.left - m.left,
                     bottom + m.bottom - height, width, height);
    } else {
        int size[] = {width, height};
        move_client(r.handle, r.left + e.left, bottom - e.bottom - height, size);
    }
}

// A second move for a manager that did not keep the corner while it sized
// the frame (xterm's rows under fluxbox): the size it settled on asked for
// again, with the top where the corner needs it.
void move_corner(const DesktopRequest& r, const DesktopWindow& now) {
    const Desktop& d = *desktop();
    FrameExtents e = frame_extents(r.handle);
    int width = std::max<long>(1, now.width - e.left - e.right);
    int height = std::max<long>(1, now.height - e.top - e.bottom);
    long top = r.top + r.height - now.height;
    if (wm_supports(d.atoms.moveResize)) {
        FrameExtents m = client_margin(r.handle);
        long flags = XCB_GRAVITY_NORTH_WEST | (kSourcePager << 12) | kMoveAndSize;
        send_to_root(r.handle, d.atoms.moveResize, flags, r.left - m.left, top - m.top, width,
                     height);
    } else {
        move_client(r.handle, r.left + e.left, top + e.top, nullptr);
    }
}

void restack(const DesktopRequest& r) {
    const Desktop& d = *desktop();
    bool top = (r.changes & DESKTOP_RAISE) != 0;
    if (wm_supports(d.atoms.restack)) {
        send_to_root(r.handle, d.atoms.restack, kSourcePager, 0,
                     top ? XCB_STACK_MODE_ABOVE : XCB_STACK_MODE_BELOW);
    } else if (top) {
        // As a client asks (ICCCM 4.1.5): xfwm4 has no EWMH request for it. Only
        // then, as some managers (icewm) raise the client alone this way,
        // above its own dialogs.
        uint32_t mode = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(d.connection, r.handle, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
    } else {
        uint32_t mode = XCB_STACK_MODE_BELOW;
        xcb_configure_window(d.connection, r.handle, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
    }
}

// True when the request shows the window: it is to be viewable afterwards,
// unless it belongs to a desktop not shown now.
bool shows(const DesktopRequest& r, const DesktopWindow& now, const WindowState& s) {
    unsigned fl = r.changes;
    if (fl & (DESKTOP_HIDE | DESKTOP_MINIMIZE)) return false;
    bool leavesMinimized = !(fl & (DESKTOP_RESTORE | DESKTOP_UNMINIMIZE | DESKTOP_MAXIMIZE));
    if (!(fl & DESKTOP_SHOW) && leavesMinimized) return false;
    return !(leavesMinimized && now.minimized) && !on_other_desktop(s);
}

// Everything but the position has taken effect.
bool settled(const DesktopRequest& r, SizeWatch* size, DesktopWindow* now) {
    unsigned fl = r.changes;
    // The window's state is read once a step, in one round trip.
    WindowState s;
    if (!read_window_state(r.handle, &s)) return false;
    state_frame(s, now);
    if ((fl & DESKTOP_HIDE) && !window_withdrawn(s)) return false;
    if ((fl & DESKTOP_SHOW) && !(fl & DESKTOP_HIDE) && now->hidden) return false;
    if ((fl & DESKTOP_MINIMIZE) && !now->minimized) return false;
    if ((fl & DESKTOP_MAXIMIZE) &&
        (now->minimized || !(now->maximized || fills_work_area(r.handle, *now)))) {
        return false;
    }
    bool restores = (fl & DESKTOP_RESTORE) && !(fl & (DESKTOP_MINIMIZE | DESKTOP_MAXIMIZE));
    if (restores && (now->minimized || maximized_either_way(s))) return false;
    if ((fl & DESKTOP_UNMINIMIZE) && now->minimized) return false;
    // A manager may name the state before it maps the window (awesome, mutter).
    if (shows(r, *now, s) && !window_viewable(s)) return false;
    if ((fl & DESKTOP_SIZE) && !size_settled(r, *now, frame_extents(s), size)) return false;
    if ((fl & DESKTOP_RAISE) && !stacked_at(r.handle, true)) return false;
    if ((fl & DESKTOP_LOWER) && !stacked_at(r.handle, false)) return false;
    return true;
}

bool applied(const DesktopRequest& r, SizeWatch* size) {
    DesktopWindow now;
    return settled(r, size, &now) && corner_placed(r, now);
}

// A window that went away ends the wait at once.
bool gone(Window w) { return !window_exists(w); }

// False when the manager says beforehand that it will not do what is asked.
bool allowed(const DesktopRequest& r) {
    const DesktopAtoms& a = desktop()->atoms;
    Window w = r.handle;
    if ((r.changes & DESKTOP_MINIMIZE) && !wm_allows(w, a.actionMinimize)) return false;
    if ((r.changes & DESKTOP_MAXIMIZE) &&
        !(wm_allows(w, a.actionMaximizeHorz) && wm_allows(w, a.actionMaximizeVert))) {
        return false;
    }
    return !(r.changes & DESKTOP_MOVE) || wm_allows(w, a.actionMove);
}

void send_requests(const DesktopRequest& r) {
    const DesktopAtoms& a = desktop()->atoms;
    Window w = r.handle;
    bool heard = state_heard(w);
    if ((r.changes & DESKTOP_RESTORE) && heard) change_net_state(w, false, a.maxVert, a.maxHorz);
    if ((r.changes & DESKTOP_MAXIMIZE) && heard) change_net_state(w, true, a.maxVert, a.maxHorz);
    if (r.changes & DESKTOP_SHOW) show(w);
    // A maximized window is shown at its full size, not minimized.
    if (r.changes & (DESKTOP_RESTORE | DESKTOP_UNMINIMIZE | DESKTOP_MAXIMIZE)) {
        unminimize(w, false);
    }
    if (r.changes & DESKTOP_MINIMIZE) {
        // As a client asks (ICCCM 4.1.4).
        send_to_root(w, desktop()->atoms.wmChangeState, XCB_ICCCM_WM_STATE_ICONIC);
    }
    if (r.changes & (DESKTOP_MOVE | DESKTOP_SIZE)) move_resize(r);
    // A window already where a restacking alone is to put it is left there:
    // compiz lowers the lowest window of all to just above the next.
    unsigned restacking = r.changes & (DESKTOP_RAISE | DESKTOP_LOWER);
    bool there = restacking == r.changes && stacked_at(w, (r.changes & DESKTOP_RAISE) != 0);
    if (restacking && !there) restack(r);
    if (r.changes & DESKTOP_HIDE) hide(w);
    desktop_flush();
}

// Waits for the request, then gives a frame whose size settled but whose
// corner did not the second move.
bool placed(const DesktopRequest& r, SizeWatch* size) {
    DesktopWindow now;
    auto settledOrGone = [&] { return settled(r, size, &now) || gone(r.handle); };
    if (!x11_wait_for(settledOrGone, wait_budget_ms()) || gone(r.handle)) return false;
    if (corner_placed(r, now)) return true;
    move_corner(r, now);
    desktop_flush();
    return x11_wait_for([&] { return applied(r, size) || gone(r.handle); }, wait_budget_ms()) &&
           !gone(r.handle);
}

// Waits until no ConfigureNotify has come for the quiet time.
void hold_still(const SizeWatch& size) {
    using Clock = std::chrono::steady_clock;
    auto quiet = size.stepW > 1 || size.stepH > 1 ? kStillWithSteps : kStill;
    auto limit = Clock::now() + kStillAtMost;
    for (;;) {
        auto now = Clock::now();
        auto until = std::min(last_configure() + quiet, limit);
        if (now >= until) return;
        desktop_await_event(std::chrono::duration_cast<std::chrono::microseconds>(until - now));
    }
}

// Sends the requests and waits for them. A new size must still hold a little
// later: a client may size itself anew once the manager has sized it.
bool carry_out(const DesktopRequest& r, const DesktopWindow& before) {
    // Only a new size is judged against the client's size hints.
    SizeWatch size = (r.changes & DESKTOP_SIZE) ? size_watch(r.handle, before) : SizeWatch{};
    bool unminimizes = (r.changes & (DESKTOP_RESTORE | DESKTOP_UNMINIMIZE | DESKTOP_MAXIMIZE)) &&
                       window_minimized(r.handle);
    send_requests(r);
    DesktopWindow now;
    auto settles_soon = [&] {
        return x11_wait_for([&] { return settled(r, &size, &now) || gone(r.handle); }, kAskAgainMs);
    };
    bool restacks = r.changes & (DESKTOP_RAISE | DESKTOP_LOWER);
    bool raises = r.changes & DESKTOP_RAISE;
    if ((restacks || unminimizes) && !settles_soon()) {
        // The last resort, for a manager that took neither request.
        if (restacks) restack_frame_in_layer(r.handle, raises);
        // A manager still busy minimizing (fluxbox) lets a first map pass.
        if (unminimizes) unminimize(r.handle, true);
        desktop_flush();
        // A manager that raises a window only when it activates it (marco),
        // as a pager asks it to.
        if (raises && !settles_soon() && wm_supports(desktop()->atoms.activeWindow)) {
            ask_to_activate(r.handle);
        }
    }
    bool resizes = r.changes & (DESKTOP_MOVE | DESKTOP_SIZE);
    for (int round = 0; round < kRounds; ++round) {
        if (!placed(r, &size)) return false;
        if (!resizes) return true;
        hold_still(size);
        if (applied(r, &size)) return true;
    }
    return false;
}

}  // namespace

int x11_change(const DesktopRequest& r) {
    DesktopWindow before;
    if (desktop() == nullptr) return DESKTOP_NO_WINDOW;
    bool sizing = r.changes & DESKTOP_SIZE;
    if (!(sizing ? query_frame(r.handle, &before) : window_exists(r.handle))) {
        return DESKTOP_NO_WINDOW;
    }
    watch_window(r.handle);
    // The manager refused beforehand, or did not carry it out in time; or
    // the window went away meanwhile.
    bool done = allowed(r) && carry_out(r, before);
    desktop_take_x_error();
    if (done) return DESKTOP_DONE;
    return gone(r.handle) ? DESKTOP_NO_WINDOW : DESKTOP_NOT_TAKEN;
}

}  // namespace taskherd::x11
