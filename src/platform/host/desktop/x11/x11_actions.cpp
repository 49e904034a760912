// The X desktop's actions on one window besides its position: closing it,
// the focus and its task-bar flag.
#include <xcb/xcb_icccm.h>

#include <cstdlib>

#include "platform/host/desktop/host_desktop_pm.h"
#include "platform/host/desktop/x11/x11_calls.h"
#include "platform/host/desktop/x11/x11_connection.h"
#include "platform/host/desktop/x11/x11_geometry.h"
#include "platform/host/desktop/x11/x11_recent.h"

namespace taskherd::x11 {

namespace {

// Every action starts here, from the state this command looked up a moment
// ago (in `before`, when asked); what it read is stale once it acts.
bool known(Window w, WindowState* before = nullptr) {
    WindowState s;
    bool found = desktop() != nullptr && recent_window_state(w, before != nullptr ? before : &s);
    forget_recent_reads();
    if (!found) desktop_set_error(PMERR_INVALID_HWND);
    return found;
}

bool asks_to_close(Window w) {
    const Desktop& d = *desktop();
    xcb_icccm_get_wm_protocols_reply_t protocols{};
    xcb_get_property_cookie_t cookie =
        xcb_icccm_get_wm_protocols(d.connection, w, d.atoms.wmProtocols);
    bool asks = false;
    if (xcb_icccm_get_wm_protocols_reply(d.connection, cookie, &protocols, nullptr)) {
        for (uint32_t i = 0; i < protocols.atoms_len; ++i) {
            asks = asks || protocols.atoms[i] == d.atoms.wmDeleteWindow;
        }
        xcb_icccm_get_wm_protocols_reply_wipe(&protocols);
    }
    return asks;
}

void send_delete(Window w) {
    const Desktop& d = *desktop();
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.window = w;
    e.type = d.atoms.wmProtocols;
    e.format = 32;
    e.data.data32[0] = d.atoms.wmDeleteWindow;
    e.data.data32[1] = server_time();
    xcb_send_event(d.connection, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(d.connection);
}

// Closes `w` as a window manager's close button does: the manager's own
// close where it has one, else WM_DELETE_WINDOW; a client that takes no
// WM_DELETE_WINDOW has its connection closed (KillClient) once the manager
// left it open, which some do (jwm).
bool close_window(Window w) {
    const Desktop& d = *desktop();
    bool asks = asks_to_close(w);
    if (wm_supports(d.atoms.closeWindow)) {
        send_to_root(w, d.atoms.closeWindow, static_cast<long>(server_time()), kSourcePager);
        if (asks || x11_wait_for([w] { return !window_exists(w); }, wait_budget_ms())) return true;
    } else if (asks) {
        send_delete(w);
        return true;
    }
    if (!window_exists(w)) return true;
    // Without a manager nobody closes such a window.
    if (!wm_running()) return false;
    xcb_kill_client(d.connection, w);
    xcb_flush(d.connection);
    return x11_wait_for([w] { return !window_exists(w); }, wait_budget_ms());
}

bool active_is(Window w) {
    const Desktop& d = *desktop();
    std::vector<unsigned long> active;
    return read_longs(d.root, d.atoms.activeWindow, XCB_ATOM_WINDOW, &active, 1) &&
           !active.empty() && active[0] == w;
}

// Shows the virtual desktop of the window first: managers only mark a
// window of a desktop not shown as demanding attention when asked to
// activate it.
void show_desktop_of(const WindowState& s, Time now) {
    const Desktop& d = *desktop();
    if (!on_other_desktop(s)) return;
    Window w = s.window;
    send_to_root(d.root, d.atoms.currentDesktop, static_cast<long>(s.desktop),
                 static_cast<long>(now));
    x11_wait_for([w] { return !on_other_desktop(w); }, wait_budget_ms());
}

}  // namespace

int x11_close(ULONG hwnd) {
    if (!known(hwnd)) return DESKTOP_NO_WINDOW;
    watch_window(hwnd);
    bool ok = close_window(hwnd);
    if (desktop_take_x_error() != 0) return DESKTOP_NO_WINDOW;
    return ok ? DESKTOP_DONE : DESKTOP_NOT_TAKEN;
}

int x11_activate(ULONG hwndNewFocus) {
    WindowState before;
    if (!known(hwndNewFocus, &before)) return DESKTOP_NO_WINDOW;
    watch_window(hwndNewFocus);
    const Desktop& d = *desktop();
    Window w = hwndNewFocus;
    bool done = false;
    if (wm_running()) {
        Time now = server_time();
        show_desktop_of(before, now);
        send_to_root(w, d.atoms.activeWindow, kSourcePager, static_cast<long>(now));
        done = x11_wait_for([w] { return active_is(w); });
    } else {
        xcb_set_input_focus(d.connection, XCB_INPUT_FOCUS_PARENT, w, server_time());
        xcb_flush(d.connection);
        done = x11_wait_for([&d, w] {
            xcb_get_input_focus_reply_t* r =
                xcb_get_input_focus_reply(d.connection, xcb_get_input_focus(d.connection), nullptr);
            bool focused = r != nullptr && r->focus == w;
            std::free(r);
            return focused;
        });
    }
    // The replies read back came after every request sent: their errors are in.
    desktop_take_answered_errors();
    return done ? DESKTOP_DONE : DESKTOP_NOT_TAKEN;
}

int x11_set_task_list(ULONG hswitch, bool visible) {
    Window w = hswitch;
    if (!known(w)) return DESKTOP_NO_WINDOW;
    watch_window(w);
    const DesktopAtoms& a = desktop()->atoms;
    bool skip = !visible;
    change_net_state(w, skip, a.skipTaskbar);
    bool done = x11_wait_for(
        [w, &a, skip] { return has_atom(w, a.wmState, a.skipTaskbar) == skip; }, wait_budget_ms());
    if (desktop_take_x_error() != 0) return DESKTOP_NO_WINDOW;
    // The window manager did not take the change in time.
    return done ? DESKTOP_DONE : DESKTOP_NOT_TAKEN;
}

}  // namespace taskherd::x11
