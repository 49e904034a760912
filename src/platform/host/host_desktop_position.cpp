// WinSetWindowPos on the X desktop: each flag becomes the EWMH request (or
// the plain Xlib call where no window manager runs), and the call waits until
// the window's state read back from the server shows the change.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdlib>

#include "platform/host/host_desktop_calls.h"
#include "platform/host/host_desktop_geometry.h"
#include "platform/host/host_desktop_hidden.h"

namespace {

constexpr long kSourcePager = 2;

struct Request {
    Window w;
    HWND behind;
    LONG x, y, cx, cy;
    ULONG fl;
};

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
    // Mapping an iconic window asks for the normal state (ICCCM 4.1.4).
    if (icccm_state(w) == IconicState) XMapWindow(desktop()->display, w);
}

void move_resize(const Request& r) {
    const Desktop& d = *desktop();
    FrameExtents e = frame_extents(r.w);
    int width = std::max<long>(1, r.cx - e.left - e.right);
    int height = std::max<long>(1, r.cy - e.top - e.bottom);
    int top = screen_height() - (r.y + r.cy);
    if (wm_supports(d.atoms.moveResize)) {
        // North-west gravity: x and y place the frame's top left corner.
        long flags = NorthWestGravity | (kSourcePager << 12) | (0xF << 8);
        send_to_root(r.w, d.atoms.moveResize, flags, r.x, top, width, height);
    } else {
        XMoveResizeWindow(d.display, r.w, r.x + static_cast<int>(e.left),
                          top + static_cast<int>(e.top), width, height);
    }
}

void restack(const Request& r) {
    const Desktop& d = *desktop();
    bool top = r.behind != HWND_BOTTOM;
    if (wm_supports(d.atoms.restack)) {
        send_to_root(r.w, d.atoms.restack, kSourcePager, 0, top ? Above : Below);
    } else if (top) {
        XRaiseWindow(d.display, r.w);
    } else {
        XLowerWindow(d.display, r.w);
    }
}

// The top-level ancestor of `w`: its frame under a reparenting window manager.
Window top_level(Window w) {
    const Desktop& d = *desktop();
    for (;;) {
        Window root = 0, parent = 0, *kids = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(d.display, w, &root, &parent, &kids, &n)) return 0;
        if (kids != nullptr) XFree(kids);
        if (parent == root || parent == 0) return w;
        w = parent;
    }
}

// True when `w` is at the top (or bottom) of the viewable top-levels.
bool stacked_at(Window w, bool top) {
    const Desktop& d = *desktop();
    std::vector<unsigned long> stacking;
    if (wm_running() && read_longs(d.root, d.atoms.clientListStacking, XA_WINDOW, &stacking)) {
        return !stacking.empty() && (top ? stacking.back() : stacking.front()) == w;
    }
    Window frame = top_level(w);
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d.display, d.root, &root, &parent, &kids, &n)) return false;
    std::vector<Window> viewable;
    for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d.display, kids[i], &a) && a.map_state == IsViewable) {
            viewable.push_back(kids[i]);
        }
    }
    if (kids != nullptr) XFree(kids);
    return !viewable.empty() && (top ? viewable.back() : viewable.front()) == frame;
}

// How far the window manager may round a size: the client's resize steps.
void size_steps(Window w, long* dx, long* dy) {
    XSizeHints hints{};
    long supplied = 0;
    *dx = *dy = 1;
    if (XGetWMNormalHints(desktop()->display, w, &hints, &supplied) && (hints.flags & PResizeInc)) {
        *dx = std::max(1, hints.width_inc);
        *dy = std::max(1, hints.height_inc);
    }
}

bool applied(const Request& r, long dx, long dy) {
    SWP now;
    if (!query_frame(r.w, &now)) return false;
    ULONG fl = r.fl;
    if ((fl & SWP_HIDE) && !withdrawn(r.w)) return false;
    if ((fl & SWP_SHOW) && !(fl & SWP_HIDE) && (now.fl & SWP_HIDE)) return false;
    if ((fl & SWP_MINIMIZE) && !(now.fl & SWP_MINIMIZE)) return false;
    if ((fl & SWP_MAXIMIZE) && !(now.fl & SWP_MAXIMIZE)) return false;
    bool restores = (fl & SWP_RESTORE) && !(fl & (SWP_MINIMIZE | SWP_MAXIMIZE));
    if (restores && (now.fl & (SWP_MINIMIZE | SWP_MAXIMIZE))) return false;
    if ((fl & SWP_SIZE) && (std::abs(now.cx - r.cx) >= dx || std::abs(now.cy - r.cy) >= dy)) {
        return false;
    }
    if ((fl & SWP_MOVE) && (now.x != r.x || now.y + now.cy != r.y + r.cy)) return false;
    if ((fl & SWP_ZORDER) && !stacked_at(r.w, r.behind != HWND_BOTTOM)) return false;
    return true;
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
    send_requests(r);
    long dx = 1, dy = 1;
    size_steps(r.w, &dx, &dy);
    bool done = wait_for([&r, dx, dy] { return applied(r, dx, dy); });
    desktop_take_x_error();
    return done ? TRUE : FALSE;
}
