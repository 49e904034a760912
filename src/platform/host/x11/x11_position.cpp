// WinSetWindowPos on the X desktop: each flag becomes the EWMH request (or
// the plain Xlib call where no window manager runs), and the call waits until
// the window's state read back from the server shows the change.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdlib>

#include "platform/host/host_desktop_wait.h"
#include "platform/host/x11/x11_calls.h"
#include "platform/host/x11/x11_geometry.h"
#include "platform/host/x11/x11_hidden.h"

namespace {

// Carries out a window change in two halves that must stay in step: send_requests issues what each
// flag asks for, and applied reads the window back and tests the same flags. x11_change sends once
// and hands applied to wait_for, because a manager acts on requests in its own time and may refuse
// them. A new flag therefore needs a branch in both. Sizes and positions in a request mean the
// visible frame, and move_resize converts them for the client window.
constexpr long kSourcePager = 2;

bool withdrawn(Window w) {
    XWindowAttributes a;
    // An iconic window is unmapped too, so under a manager WM_STATE must also say withdrawn.
    if (!window_exists(w, &a) || a.map_state != IsUnmapped) return false;
    return !wm_running() || icccm_state(w) == WithdrawnState;
}

void show(Window w) {
    // The mark has to go, since window_hidden reports a marked window as hidden even when it is
    // mapped.
    unmark_hidden(w);
    XMapWindow(desktop()->display, w);
}

void hide(Window w) {
    const Desktop& d = *desktop();
    // Marked before it is withdrawn: a withdrawn window leaves the manager's client list, and the
    // index on the root is then how it is found again.
    mark_hidden(w);
    XWithdrawWindow(d.display, w, DefaultScreen(d.display));
}

void unminimize(Window w) {
    // Mapping an iconic window asks for the normal state (ICCCM 4.1.4).
    if (icccm_state(w) == IconicState) XMapWindow(desktop()->display, w);
}

void move_resize(const DesktopRequest& r) {
    const Desktop& d = *desktop();
    FrameExtents e = frame_extents(r.handle);
    // A frame of 810 by 635 with extents 5, 5, 30 and 5 gives a client of 800 by 600. The minimum
    // of 1 is needed because X rejects a zero size with BadValue.
    int width = std::max<long>(1, r.width - e.left - e.right);
    int height = std::max<long>(1, r.height - e.top - e.bottom);
    if (wm_supports(d.atoms.moveResize)) {
        // North-west gravity: x and y place the frame's top left corner.
        long flags = NorthWestGravity | (kSourcePager << 12) | (0xF << 8);
        // The flags come to 0x2F01: gravity 1, the four bits saying that x, y, width and height
        // are all given, and source 2. Since all four are sent even for a pure move, the request
        // must hold valid values for each.
        send_to_root(r.handle, d.atoms.moveResize, flags, r.left, r.top, width, height);
    } else {
        // This call places the client rather than its frame, so the left and top extents are
        // added: a frame at 100, 100 with extents 5 and 30 puts the client at 105, 130.
        XMoveResizeWindow(d.display, r.handle, r.left + static_cast<int>(e.left),
                          r.top + static_cast<int>(e.top), width, height);
    }
}

void restack(const DesktopRequest& r) {
    const Desktop& d = *desktop();
    bool top = (r.changes & DESKTOP_RAISE) != 0;
    if (wm_supports(d.atoms.restack)) {
        send_to_root(r.handle, d.atoms.restack, kSourcePager, 0, top ? Above : Below);
    } else if (top) {
        XRaiseWindow(d.display, r.handle);
    } else {
        XLowerWindow(d.display, r.handle);
    }
}

// The top-level ancestor of `w`: its frame under a reparenting window manager.
Window top_level(Window w) {
    const Desktop& d = *desktop();
    for (;;) {
        Window root = 0, parent = 0, *kids = nullptr;
        unsigned int n = 0;
        // Returns 0 when the window vanishes during the climb; stacked_at then finds no match.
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
        // The list runs from bottom to top and names client windows, so `w` is compared directly,
        // without looking for its frame.
        return !stacking.empty() && (top ? stacking.back() : stacking.front()) == w;
    }
    Window frame = top_level(w);
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d.display, d.root, &root, &parent, &kids, &n)) return false;
    std::vector<Window> viewable;
    for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes a;
        // Unmapped windows keep their place in the stacking order and would hide the real top or
        // bottom one; a window that vanished meanwhile is skipped as well.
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
    // Steps of 0 are raised to 1, because applied tests for a difference of at least one step and
    // a step of 0 could never be met.
    if (XGetWMNormalHints(desktop()->display, w, &hints, &supplied) && (hints.flags & PResizeInc)) {
        *dx = std::max(1, hints.width_inc);
        *dy = std::max(1, hints.height_inc);
    }
}

bool applied(const DesktopRequest& r, long dx, long dy) {
    DesktopWindow now;
    if (!query_frame(r.handle, &now)) return false;
    unsigned fl = r.changes;
    // The hidden flag is already true once our mark is set, so the real withdrawal is tested
    // instead.
    if ((fl & DESKTOP_HIDE) && !withdrawn(r.handle)) return false;
    if ((fl & DESKTOP_SHOW) && !(fl & DESKTOP_HIDE) && now.hidden) return false;
    if ((fl & DESKTOP_MINIMIZE) && !now.minimized) return false;
    if ((fl & DESKTOP_MAXIMIZE) && !now.maximized) return false;
    // Combined with minimize or maximize, restore is only a step on the way, and the final state
    // is what gets checked.
    bool restores = (fl & DESKTOP_RESTORE) && !(fl & (DESKTOP_MINIMIZE | DESKTOP_MAXIMIZE));
    if (restores && (now.minimized || now.maximized)) return false;
    if ((fl & DESKTOP_UNMINIMIZE) && now.minimized) return false;
    if ((fl & DESKTOP_SIZE) &&
        (std::abs(now.width - r.width) >= dx || std::abs(now.height - r.height) >= dy)) {
        return false;
    }
    if ((fl & DESKTOP_MOVE) && (now.left != r.left || now.top != r.top)) return false;
    if ((fl & DESKTOP_RAISE) && !stacked_at(r.handle, true)) return false;
    if ((fl & DESKTOP_LOWER) && !stacked_at(r.handle, false)) return false;
    return true;
}

void send_requests(const DesktopRequest& r) {
    const DesktopAtoms& a = desktop()->atoms;
    Window w = r.handle;
    // Restore comes before maximize so that a request with both ends maximized. Both come before
    // show, because an unmanaged window's state is written to its property and the manager reads
    // it when the window is mapped.
    if (r.changes & DESKTOP_RESTORE) change_net_state(w, false, a.maxVert, a.maxHorz);
    if (r.changes & DESKTOP_MAXIMIZE) change_net_state(w, true, a.maxVert, a.maxHorz);
    if (r.changes & DESKTOP_SHOW) show(w);
    if (r.changes & (DESKTOP_RESTORE | DESKTOP_UNMINIMIZE)) unminimize(w);
    if (r.changes & DESKTOP_MINIMIZE) {
        XIconifyWindow(desktop()->display, w, DefaultScreen(desktop()->display));
    }
    if (r.changes & (DESKTOP_MOVE | DESKTOP_SIZE)) move_resize(r);
    if (r.changes & (DESKTOP_RAISE | DESKTOP_LOWER)) restack(r);
    // Hiding comes last, so the other requests go out before the window is withdrawn.
    if (r.changes & DESKTOP_HIDE) hide(w);
    XFlush(desktop()->display);
}

}  // namespace

int x11_change(const DesktopRequest& r) {
    if (desktop() == nullptr || !window_exists(r.handle)) return DESKTOP_NO_WINDOW;
    send_requests(r);
    long dx = 1, dy = 1;
    size_steps(r.handle, &dx, &dy);
    bool done = wait_for([&r, dx, dy] { return applied(r, dx, dy); });
    // Drops errors left by the requests and the polling, so the next caller does not take them for
    // its own.
    desktop_take_x_error();
    return done ? DESKTOP_DONE : DESKTOP_NOT_TAKEN;
}
