// Position and state changes on the X desktop: each change becomes the EWMH
// request (or the plain Xlib call where no window manager runs), and the call
// waits until the window's state read back from the server shows it.
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "platform/host/desktop/x11/x11_calls.h"
#include "platform/host/desktop/x11/x11_geometry.h"
#include "platform/host/desktop/x11/x11_hidden.h"
#include "platform/host/desktop/x11/x11_recent.h"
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
        FrameExtents m;
        FrameExtents e = frame_extents(w, &m);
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
// size that the manager rounds or refuses keeps that corner. The frame's
// sides are those of `sides` where nothing sent before has changed them,
// else read now.
void move_resize(const DesktopRequest& r, const WindowState* sides) {
    const Desktop& d = *desktop();
    FrameExtents m = sides != nullptr ? sides->margin : FrameExtents{};
    FrameExtents e = sides != nullptr ? frame_extents(*sides) : frame_extents(r.handle, &m);
    int width = std::max<long>(1, r.width - e.left - e.right);
    int height = std::max<long>(1, r.height - e.top - e.bottom);
    long bottom = r.top + r.height;
    if (wm_supports(d.atoms.moveResize)) {
        // South-west gravity: the client's bottom left corner as asked becomes
        // the frame's (ICCCM 4.1.2.3); the manager's frame holds the margin.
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
    FrameExtents m;
    FrameExtents e = frame_extents(r.handle, &m);
    int width = std::max<long>(1, now.width - e.left - e.right);
    int height = std::max<long>(1, now.height - e.top - e.bottom);
    long top = r.top + r.height - now.height;
    if (wm_supports(d.atoms.moveResize)) {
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

// One request under way: what it asks, the size it waits for, and what the
// last step read back.
struct Change {
    const DesktopRequest& r;
    SizeWatch size;
    WindowState read;   // the state the last step read
    DesktopWindow now;  // its frame
    bool gone = false;  // the window went away, which ends the wait at once
};

// Everything but the position has taken effect. The window's state is read
// once a step, in one round trip; a read that fails asks whether it is gone.
bool settled(Change& c) {
    const DesktopRequest& r = c.r;
    unsigned fl = r.changes;
    if (!read_window_state(r.handle, &c.read)) {
        c.gone = !window_exists(r.handle);
        return false;
    }
    const WindowState& s = c.read;
    DesktopWindow* now = &c.now;
    state_frame(s, now);
    if ((fl & DESKTOP_HIDE) && !window_withdrawn(s)) return false;
    if ((fl & DESKTOP_SHOW) && !(fl & DESKTOP_HIDE) && now->hidden) return false;
    if ((fl & DESKTOP_MINIMIZE) && !now->minimized) return false;
    if ((fl & DESKTOP_MAXIMIZE) &&
        (now->minimized || !(now->maximized || fills_work_area(s, *now)))) {
        return false;
    }
    bool restores = (fl & DESKTOP_RESTORE) && !(fl & (DESKTOP_MINIMIZE | DESKTOP_MAXIMIZE));
    if (restores && (now->minimized || maximized_either_way(s))) return false;
    if ((fl & DESKTOP_UNMINIMIZE) && now->minimized) return false;
    // A manager may name the state before it maps the window (awesome, mutter).
    if (shows(r, *now, s) && !window_viewable(s)) return false;
    if ((fl & DESKTOP_SIZE) && !size_settled(r, *now, frame_extents(s), &c.size)) return false;
    if ((fl & DESKTOP_RAISE) && !stacked_at(r.handle, true)) return false;
    if ((fl & DESKTOP_LOWER) && !stacked_at(r.handle, false)) return false;
    return true;
}

bool applied(Change& c) { return settled(c) && corner_placed(c.r, c.now); }

// Waits until `done` holds, for at most `ms`; false when the time ran out
// or the window went away.
bool wait_until(Change& c, bool (*done)(Change&), int ms) {
    return x11_wait_for([&c, done] { return done(c) || c.gone; }, ms) && !c.gone;
}

// False when the manager says beforehand that it will not do what is asked.
bool allowed(const DesktopRequest& r, const WindowState& before) {
    const DesktopAtoms& a = desktop()->atoms;
    std::vector<Atom> needed;
    if (r.changes & DESKTOP_MINIMIZE) needed.push_back(a.actionMinimize);
    if (r.changes & DESKTOP_MAXIMIZE) {
        needed.push_back(a.actionMaximizeHorz);
        needed.push_back(a.actionMaximizeVert);
    }
    if (r.changes & DESKTOP_MOVE) needed.push_back(a.actionMove);
    return manager_allows(before, needed);
}

// The changes sent before the move, which may change the frame's sides.
constexpr unsigned kBeforeMove =
    DESKTOP_RESTORE | DESKTOP_MAXIMIZE | DESKTOP_SHOW | DESKTOP_UNMINIMIZE | DESKTOP_MINIMIZE;

void send_requests(const DesktopRequest& r, const WindowState& before) {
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
    if (r.changes & (DESKTOP_MOVE | DESKTOP_SIZE)) {
        move_resize(r, (r.changes & kBeforeMove) ? nullptr : &before);
    }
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
bool placed(Change& c) {
    if (!wait_until(c, settled, wait_budget_ms())) return false;
    if (corner_placed(c.r, c.now)) return true;
    move_corner(c.r, c.now);
    desktop_flush();
    return wait_until(c, applied, wait_budget_ms());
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
bool carry_out(Change& c, const WindowState& before) {
    const DesktopRequest& r = c.r;
    bool unminimizes = (r.changes & (DESKTOP_RESTORE | DESKTOP_UNMINIMIZE | DESKTOP_MAXIMIZE)) &&
                       window_minimized(before);
    send_requests(r, before);
    auto settles_soon = [&c] {
        return x11_wait_for([&c] { return settled(c) || c.gone; }, kAskAgainMs);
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
        if (!placed(c)) return false;
        if (!resizes) return true;
        hold_still(c.size);
        // Every change of what a step reads comes with an event of the
        // window or the root: none since the last read, and it still holds.
        if (!event_since(c.read.sequence) || applied(c)) return true;
    }
    return false;
}

}  // namespace

int x11_change(const DesktopRequest& r) {
    // The state this command looked up a moment ago is the one the change
    // starts from.
    WindowState before;
    if (desktop() == nullptr || !recent_window_state(r.handle, &before)) return DESKTOP_NO_WINDOW;
    forget_recent_reads();
    watch_window(r.handle);
    // Only a new size is judged against the client's size hints.
    Change c{r, (r.changes & DESKTOP_SIZE) ? size_watch(before) : SizeWatch{}, {}, {}, false};
    // The manager refused beforehand, or did not carry it out in time; or
    // the window went away meanwhile.
    bool done = allowed(r, before) && carry_out(c, before);
    // The replies read back came after every request sent: their errors are in.
    desktop_take_answered_errors();
    if (done) {
        // What proved the change is what the command reads of it next.
        keep_window_state(c.read);
        return DESKTOP_DONE;
    }
    return c.gone || !window_exists(r.handle) ? DESKTOP_NO_WINDOW : DESKTOP_NOT_TAKEN;
}

}  // namespace taskherd::x11
