// WinSetWindowPos on the X desktop: each flag becomes the EWMH request (or
// the plain Xlib call where no window manager runs), and the call waits until
// the window's state read back from the server shows the change.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/host/host_desktop_calls.h"
#include "platform/host/host_desktop_geometry.h"
#include "platform/host/host_desktop_hidden.h"
#include "platform/host/host_desktop_stacking.h"

namespace {

constexpr long kSourcePager = 2;
constexpr long kMoveAndSize = 0xF << 8;  // _NET_MOVERESIZE_WINDOW: x, y, width, height
// How long a manager has to restack before the frame is restacked directly.
constexpr int kRestackMs = 250;
using Clock = std::chrono::steady_clock;
constexpr auto kSizeHoldsStill = std::chrono::milliseconds(100);
constexpr auto kHoldMs = std::chrono::milliseconds(40);
constexpr int kRounds = 3;

struct Request {
    Window w;
    HWND behind;
    LONG x, y, cx, cy;
    ULONG fl;
};

// The frame size the manager will settle on for a requested one: within the
// client's minimum and maximum, in its resize steps, with the slack of a
// step. A size that changed to something else and then held still for a
// while is the manager's (or the client's) answer too: xterm under fluxbox
// sizes itself anew.
struct SizeWatch {
    long minW = 1, minH = 1, maxW = 1L << 16, maxH = 1L << 16, stepW = 1, stepH = 1;
    LONG fromCx = 0, fromCy = 0, lastCx = -1, lastCy = -1;
    Clock::time_point since{};
};

SizeWatch size_watch(Window w, const SWP& before) {
    XSizeHints h{};
    long supplied = 0;
    SizeWatch r;
    r.fromCx = before.cx;
    r.fromCy = before.cy;
    if (!XGetWMNormalHints(desktop()->display, w, &h, &supplied)) return r;
    if (h.flags & PMinSize) r.minW = h.min_width, r.minH = h.min_height;
    if (h.flags & PMaxSize) r.maxW = std::max(h.max_width, 1), r.maxH = std::max(h.max_height, 1);
    if (h.flags & PResizeInc) r.stepW = std::max(1, h.width_inc), r.stepH = std::max(1, h.height_inc);
    return r;
}

bool size_settled(const Request& r, const SWP& now, SizeWatch* watch) {
    FrameExtents e = frame_extents(r.w);
    long sideW = e.left + e.right, sideH = e.top + e.bottom;
    long wantW = std::clamp<long>(r.cx - sideW, watch->minW, std::max(watch->minW, watch->maxW));
    long wantH = std::clamp<long>(r.cy - sideH, watch->minH, std::max(watch->minH, watch->maxH));
    if (std::abs(now.cx - (wantW + sideW)) < watch->stepW &&
        std::abs(now.cy - (wantH + sideH)) < watch->stepH) {
        return true;
    }
    auto t = Clock::now();
    if (now.cx != watch->lastCx || now.cy != watch->lastCy) {
        watch->lastCx = now.cx;
        watch->lastCy = now.cy;
        watch->since = t;
        return false;
    }
    bool changed = now.cx != watch->fromCx || now.cy != watch->fromCy;
    return changed && t - watch->since >= kSizeHoldsStill;
}

// The bottom left corner is what a position names, and what a new size
// keeps: within a pixel.
bool corner_placed(const Request& r, const SWP& now) {
    if (!(r.fl & (SWP_MOVE | SWP_SIZE))) return true;
    return std::abs(now.x - r.x) <= 1 && std::abs(now.y - r.y) <= 1;
}

bool withdrawn(Window w) {
    XWindowAttributes a;
    if (!window_exists(w, &a) || a.map_state != IsUnmapped) return false;
    return !wm_running() || icccm_state(w) == WithdrawnState;
}

void show(Window w) {
    unmark_hidden(w);
    XMapWindow(desktop()->display, w);
}

void hide(Window w) {
    const Desktop& d = *desktop();
    mark_hidden(w);
    XWithdrawWindow(d.display, w, DefaultScreen(d.display));
}

void unminimize(Window w) {
    // Mapping an iconic window asks for the normal state (ICCCM 4.1.4); a
    // window of another desktop is Iconic too, and stays where it is.
    if (window_minimized(w)) XMapWindow(desktop()->display, w);
}

// Asks for the frame's bottom left corner at (x, y) in PM terms, so a size
// that the manager rounds or refuses keeps that corner.
void move_resize(const Request& r) {
    const Desktop& d = *desktop();
    FrameExtents e = frame_extents(r.w);
    int width = std::max<long>(1, r.cx - e.left - e.right);
    int height = std::max<long>(1, r.cy - e.top - e.bottom);
    int bottom = screen_height() - r.y;
    if (wm_supports(d.atoms.moveResize)) {
        // South-west gravity: the client's bottom left corner as asked becomes
        // the frame's (ICCCM 4.1.2.3); the manager's frame holds the margin.
        FrameExtents m = client_margin(r.w);
        long flags = SouthWestGravity | (kSourcePager << 12) | kMoveAndSize;
        send_to_root(r.w, d.atoms.moveResize, flags, r.x - m.left, bottom + m.bottom - height,
                     width, height);
    } else {
        XMoveResizeWindow(d.display, r.w, r.x + static_cast<int>(e.left),
                          bottom - static_cast<int>(e.bottom) - height, width, height);
    }
}

// A second move for a manager that did not keep the corner while it sized
// the frame (xterm's rows under fluxbox): the size it settled on asked for
// again, with the top where the corner needs it.
void move_corner(const Request& r, const SWP& now) {
    const Desktop& d = *desktop();
    FrameExtents e = frame_extents(r.w);
    int width = std::max<long>(1, now.cx - e.left - e.right);
    int height = std::max<long>(1, now.cy - e.top - e.bottom);
    int top = screen_height() - r.y - now.cy;
    if (wm_supports(d.atoms.moveResize)) {
        FrameExtents m = client_margin(r.w);
        long flags = NorthWestGravity | (kSourcePager << 12) | kMoveAndSize;
        send_to_root(r.w, d.atoms.moveResize, flags, r.x - m.left, top - m.top, width, height);
    } else {
        XMoveWindow(d.display, r.w, r.x + static_cast<int>(e.left), top + static_cast<int>(e.top));
    }
}

void restack(const Request& r) {
    const Desktop& d = *desktop();
    bool top = r.behind != HWND_BOTTOM;
    if (wm_supports(d.atoms.restack)) {
        send_to_root(r.w, d.atoms.restack, kSourcePager, 0, top ? Above : Below);
    } else if (top) {
        // As a client asks (ICCCM 4.1.5): xfwm4 has no EWMH request for it. Only
        // then, as some managers (icewm) raise the client alone this way,
        // above its own dialogs.
        XRaiseWindow(d.display, r.w);
    } else {
        XLowerWindow(d.display, r.w);
    }
}

// Everything but the position has taken effect.
bool settled(const Request& r, SizeWatch* size, SWP* now) {
    if (!query_frame(r.w, now)) return false;
    ULONG fl = r.fl;
    if ((fl & SWP_HIDE) && !withdrawn(r.w)) return false;
    if ((fl & SWP_SHOW) && !(fl & SWP_HIDE) && (now->fl & SWP_HIDE)) return false;
    if ((fl & SWP_MINIMIZE) && !(now->fl & SWP_MINIMIZE)) return false;
    if ((fl & SWP_MAXIMIZE) && !(now->fl & SWP_MAXIMIZE)) return false;
    bool restores = (fl & SWP_RESTORE) && !(fl & (SWP_MINIMIZE | SWP_MAXIMIZE));
    if (restores && (now->fl & (SWP_MINIMIZE | SWP_MAXIMIZE))) return false;
    if ((fl & SWP_SIZE) && !size_settled(r, *now, size)) return false;
    if ((fl & SWP_ZORDER) && !stacked_at(r.w, r.behind != HWND_BOTTOM)) return false;
    return true;
}

bool applied(const Request& r, SizeWatch* size) {
    SWP now;
    return settled(r, size, &now) && corner_placed(r, now);
}

// False when the manager says beforehand that it will not do what `fl` asks.
bool allowed(Window w, ULONG fl) {
    const DesktopAtoms& a = desktop()->atoms;
    if ((fl & SWP_MINIMIZE) && !wm_allows(w, a.actionMinimize)) return false;
    if ((fl & SWP_MAXIMIZE) &&
        !(wm_allows(w, a.actionMaximizeHorz) && wm_allows(w, a.actionMaximizeVert))) {
        return false;
    }
    return !(fl & SWP_MOVE) || wm_allows(w, a.actionMove);
}

void send_requests(Request& r) {
    const DesktopAtoms& a = desktop()->atoms;
    if (r.fl & SWP_RESTORE) change_net_state(r.w, false, a.maxVert, a.maxHorz);
    if (r.fl & SWP_MAXIMIZE) change_net_state(r.w, true, a.maxVert, a.maxHorz);
    if (r.fl & SWP_SHOW) show(r.w);
    if (r.fl & SWP_RESTORE) unminimize(r.w);
    if (r.fl & SWP_MINIMIZE) {
        XIconifyWindow(desktop()->display, r.w, DefaultScreen(desktop()->display));
    }
    if (r.fl & (SWP_MOVE | SWP_SIZE)) move_resize(r);
    if (r.fl & SWP_ZORDER) restack(r);
    if (r.fl & SWP_HIDE) hide(r.w);
    XFlush(desktop()->display);
}

// Waits for the request, then gives a frame whose size settled but whose
// corner did not the second move.
bool placed(Request& r, SizeWatch* size) {
    SWP now{};
    if (!wait_for([&] { return settled(r, size, &now); })) return false;
    if (corner_placed(r, now)) return true;
    move_corner(r, now);
    XFlush(desktop()->display);
    return wait_for([&] { return applied(r, size); });
}

// Sends the requests and waits for them. A new size must still hold a little
// later: a client may size itself anew once the manager has sized it.
bool carry_out(Request& r, const SWP& before) {
    SizeWatch size = size_watch(r.w, before);
    send_requests(r);
    SWP now{};
    if ((r.fl & SWP_ZORDER) && !wait_for([&] { return settled(r, &size, &now); }, kRestackMs)) {
        // The last resort, for a manager that took neither request.
        restack_frame_in_layer(r.w, r.behind != HWND_BOTTOM);
        XFlush(desktop()->display);
    }
    bool resizes = r.fl & (SWP_MOVE | SWP_SIZE);
    for (int round = 0; round < kRounds; ++round) {
        if (!placed(r, &size)) return false;
        if (!resizes) return true;
        std::this_thread::sleep_for(kHoldMs);
        if (applied(r, &size)) return true;
    }
    return false;
}

}  // namespace

BOOL host_win_set_window_pos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx,
                             LONG cy, ULONG fl) {
    SWP before;
    if (desktop() == nullptr || !query_frame(hwnd, &before)) {
        desktop_set_error(PMERR_INVALID_HWND);
        return FALSE;
    }
    Request r{hwnd, hwndInsertBehind, x, y, cx, cy, fl};
    // PM keeps the bottom left corner where it is when only the size changes.
    if (!(fl & SWP_MOVE)) {
        r.x = before.x;
        r.y = before.y;
    }
    if (!(fl & SWP_SIZE)) {
        r.cx = before.cx;
        r.cy = before.cy;
    }
    bool done = allowed(r.w, fl) && carry_out(r, before);
    desktop_take_x_error();
    // The manager refused, or did not carry it out in time.
    if (!done) desktop_set_error(PMERR_INVALID_PARAMETER);
    return done ? TRUE : FALSE;
}
