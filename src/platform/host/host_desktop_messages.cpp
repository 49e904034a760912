// The Win* calls about one window besides its position: its client window,
// where it is, posted messages, the focus and its switch-list visibility.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "platform/host/host_desktop_calls.h"
#include "platform/host/host_desktop_geometry.h"

namespace {

constexpr long kSourcePager = 2;

bool known(Window w) {
    if (desktop() != nullptr && window_exists(w)) return true;
    desktop_set_error(PMERR_INVALID_HWND);
    return false;
}

bool close_window(Window w) {
    const Desktop& d = *desktop();
    if (wm_supports(d.atoms.closeWindow)) {
        send_to_root(w, d.atoms.closeWindow, static_cast<long>(server_time()), kSourcePager);
        return true;
    }
    Atom* protocols = nullptr;
    int n = 0;
    bool asks = false;
    if (XGetWMProtocols(d.display, w, &protocols, &n)) {
        for (int i = 0; i < n; ++i) asks = asks || protocols[i] == d.atoms.wmDeleteWindow;
        XFree(protocols);
    }
    if (!asks) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = d.atoms.wmProtocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(d.atoms.wmDeleteWindow);
    e.xclient.data.l[1] = static_cast<long>(server_time());
    XSendEvent(d.display, w, False, NoEventMask, &e);
    XFlush(d.display);
    return true;
}

bool active_is(Window w) {
    const Desktop& d = *desktop();
    std::vector<unsigned long> active;
    return read_longs(d.root, d.atoms.activeWindow, XA_WINDOW, &active, 1) && !active.empty() &&
           active[0] == w;
}

// Shows the virtual desktop of `w` first: managers only mark a window of a
// desktop not shown as demanding attention when asked to activate it.
void show_desktop_of(Window w, Time now) {
    const Desktop& d = *desktop();
    unsigned long target = 0;
    if (!on_other_desktop(w) || !window_desktop(w, &target)) return;
    send_to_root(d.root, d.atoms.currentDesktop, static_cast<long>(target),
                 static_cast<long>(now));
    wait_for([w] { return !on_other_desktop(w); });
}

}  // namespace

// Our switch-list handle already is the client window, so the frame's
// client is the window itself.
HWND host_win_window_from_id(HWND hwndParent, ULONG id) {
    if (!known(hwndParent)) return 0;
    if (id == FID_CLIENT) return hwndParent;
    desktop_set_error(PMERR_INVALID_PARAMETER);
    return 0;
}

BOOL host_win_query_window_pos(HWND hwnd, PSWP pswp) {
    if (pswp == nullptr) return FALSE;
    if (desktop() != nullptr && query_frame(hwnd, pswp)) return TRUE;
    desktop_set_error(PMERR_INVALID_HWND);
    return FALSE;
}

BOOL host_win_post_msg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM) {
    if (!known(hwnd)) return FALSE;
    bool ok = true;
    if (msg == WM_SYSCOMMAND && mp1 == SC_CLOSE) {
        ok = close_window(hwnd);
    } else if (msg == WM_SYSCOMMAND && mp1 == SC_RESTORE) {
        // Mapping an iconic window asks for the normal state (ICCCM 4.1.4).
        if (window_minimized(hwnd)) XMapWindow(desktop()->display, hwnd);
        XFlush(desktop()->display);
    } else {
        ok = msg == WM_QUIT || msg == WM_PAINT;
    }
    return desktop_take_x_error() == 0 && ok ? TRUE : FALSE;
}

BOOL host_win_focus_change(HWND, HWND hwndNewFocus, ULONG) {
    if (!known(hwndNewFocus)) return FALSE;
    const Desktop& d = *desktop();
    Window w = hwndNewFocus;
    bool done = false;
    if (wm_running()) {
        Time now = server_time();
        show_desktop_of(w, now);
        send_to_root(w, d.atoms.activeWindow, kSourcePager, static_cast<long>(now));
        done = wait_for([w] { return active_is(w); });
    } else {
        XSetInputFocus(d.display, w, RevertToParent, server_time());
        done = wait_for([&d, w] {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(d.display, &focus, &revert);
            return focus == w;
        });
    }
    desktop_take_x_error();
    if (!done) desktop_set_error(PMERR_INVALID_PARAMETER);
    return done ? TRUE : FALSE;
}

ULONG host_win_change_switch_entry(HSWITCH hswitch, PSWCNTRL pswctl) {
    if (pswctl == nullptr) return PMERR_INVALID_PARAMETER;
    Window w = hswitch;
    if (!known(w)) return PMERR_INVALID_HWND;
    const DesktopAtoms& a = desktop()->atoms;
    bool skip = false;
    if (pswctl->uchVisibility & SWL_INVISIBLE) {
        skip = true;
    } else if (!(pswctl->uchVisibility & SWL_VISIBLE)) {
        return 0;
    }
    change_net_state(w, skip, a.skipTaskbar);
    bool done = wait_for([w, &a, skip] { return has_atom(w, a.wmState, a.skipTaskbar) == skip; });
    if (desktop_take_x_error() != 0) return PMERR_INVALID_HWND;
    // The window manager did not take the change in time.
    return done ? 0 : PMERR_INVALID_PARAMETER;
}
