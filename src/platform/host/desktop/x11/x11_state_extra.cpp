// The X desktop's states beyond position and size: the application of a
// window (WM_CLASS), the active window, its virtual desktop, full screen and
// above the others, each change asked of the window manager through EWMH and
// read back from what it then says.
#include <algorithm>
#include <string_view>

#include "platform/host/desktop/x11/x11_calls.h"
#include "platform/host/desktop/x11/x11_connection.h"
#include "platform/host/desktop/x11/x11_geometry.h"

namespace taskherd::x11 {

namespace {

// The first 32-bit item of an asked property; false when there is none.
bool take_first(const PropertyAsk& ask, unsigned long* out) {
    std::vector<unsigned long> items;
    if (!take_longs(ask, &items) || items.empty()) return false;
    *out = items[0];
    return true;
}

// The workspace as a pager counts it; WKS_NONE where the manager keeps none.
LONG workspace_of(bool hasCount, unsigned long count, bool hasDesktop, unsigned long mine) {
    if (!hasCount || count == 0 || !hasDesktop) return WKS_NONE;
    return mine == kAllDesktops ? WKS_ALL : static_cast<LONG>(mine + 1);
}

int move_to_workspace(Window w, LONG n) {
    const Desktop& d = *desktop();
    unsigned long count = 0;
    if (!wm_supports(d.atoms.wmDesktop) ||
        !take_first(ask_property(d.root, d.atoms.numberOfDesktops, XCB_ATOM_CARDINAL, 1), &count))
        return DESKTOP_UNSUPPORTED;
    if (n < 1 || static_cast<unsigned long>(n) > count) return DESKTOP_NO_WORKSPACE;
    auto target = static_cast<unsigned long>(n - 1);
    send_to_root(w, d.atoms.wmDesktop, static_cast<long>(target), kSourcePager);
    return x11_wait_for([w, target] {
               unsigned long now = 0;
               return window_desktop(w, &now) && now == target;
           })
               ? DESKTOP_DONE
               : DESKTOP_NOT_TAKEN;
}

int set_net_state(Window w, Atom atom, bool on) {
    const Desktop& d = *desktop();
    if (!wm_running() || !wm_supports(atom)) return DESKTOP_UNSUPPORTED;
    change_net_state(w, on, atom);
    return x11_wait_for([w, &d, atom, on] { return has_atom(w, d.atoms.wmState, atom) == on; },
                        wait_budget_ms())
               ? DESKTOP_DONE
               : DESKTOP_NOT_TAKEN;
}

}  // namespace

int x11_app_names(ULONG handle, std::vector<std::string>* out) {
    if (desktop() == nullptr) return DESKTOP_NO_WINDOW;
    std::string hint;
    Atom type = 0;
    bool has = take_bytes(ask_property(handle, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 1024), &hint,
                          &type);
    if (desktop_take_reply_error() != 0) return DESKTOP_NO_WINDOW;
    if (!has) return DESKTOP_DONE;
    // WM_CLASS holds the instance, then the class, each ended by a NUL. The
    // class names the application; the instance is its other name.
    std::string_view all(hint);
    std::string_view instance = all.substr(0, all.find('\0'));
    std::string_view rest = all.substr(std::min(all.size(), instance.size() + 1));
    std::string_view klass = rest.substr(0, rest.find('\0'));
    if (!klass.empty()) out->emplace_back(klass);
    if (!instance.empty()) out->emplace_back(instance);
    return DESKTOP_DONE;
}

int x11_query_state(ULONG handle, DesktopState* out) {
    if (desktop() == nullptr) return DESKTOP_NO_WINDOW;
    const Desktop& d = *desktop();
    const DesktopAtoms& a = d.atoms;
    // The root's and the window's facts in one round trip.
    PropertyAsk active = ask_property(d.root, a.activeWindow, XCB_ATOM_WINDOW, 1);
    PropertyAsk count = ask_property(d.root, a.numberOfDesktops, XCB_ATOM_CARDINAL, 1);
    PropertyAsk mine = ask_property(handle, a.wmDesktop, XCB_ATOM_CARDINAL, 1);
    PropertyAsk state = ask_property(handle, a.wmState, XCB_ATOM_ATOM, 4096);
    unsigned long activeWindow = 0, desktops = 0, desktopOf = 0;
    bool hasActive = take_first(active, &activeWindow);
    bool hasCount = take_first(count, &desktops);
    bool hasDesktop = take_first(mine, &desktopOf);
    std::vector<unsigned long> atoms;
    take_longs(state, &atoms);
    out->workspace = workspace_of(hasCount, desktops, hasDesktop, desktopOf);
    out->focused = hasActive && activeWindow == handle;
    auto holds = [&atoms](Atom x) { return std::find(atoms.begin(), atoms.end(), x) != atoms.end(); };
    out->fullscreen = holds(a.stateFullscreen);
    out->above = holds(a.stateAbove);
    // A window that has gone answers with an error, not with a state.
    return desktop_take_reply_error() == 0 ? DESKTOP_DONE : DESKTOP_NO_WINDOW;
}

int x11_set_state(ULONG handle, ULONG what, LONG value) {
    if (desktop() == nullptr || !window_exists(handle)) return DESKTOP_NO_WINDOW;
    watch_window(handle);
    const DesktopAtoms& a = desktop()->atoms;
    int rc = DESKTOP_UNSUPPORTED;
    switch (what) {
        case WST_WORKSPACE: rc = move_to_workspace(handle, value); break;
        case WST_FULLSCREEN: rc = set_net_state(handle, a.stateFullscreen, value != 0); break;
        case WST_ABOVE: rc = set_net_state(handle, a.stateAbove, value != 0); break;
        default: break;
    }
    if (desktop_take_x_error() != 0) return DESKTOP_NO_WINDOW;
    return rc;
}

}  // namespace taskherd::x11
