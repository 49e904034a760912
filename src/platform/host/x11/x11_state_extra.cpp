// The X desktop's states beyond position and size: the application of a
// window (WM_CLASS), the active window, its virtual desktop, full screen and
// above the others, each change asked of the window manager through EWMH and
// read back from what it then says.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>

#include "platform/host/host_desktop_wait.h"
#include "platform/host/x11/x11_calls.h"
#include "platform/host/x11/x11_connection.h"
#include "platform/host/x11/x11_geometry.h"

namespace {

struct ExtraAtoms {
    Display* display = nullptr;
    Atom numberOfDesktops = 0, fullscreen = 0;
};

// Interned once per connection.
const ExtraAtoms& extra_atoms() {
    static ExtraAtoms atoms;
    Display* d = desktop()->display;
    if (atoms.display != d) {
        atoms.display = d;
        atoms.numberOfDesktops = XInternAtom(d, "_NET_NUMBER_OF_DESKTOPS", False);
        atoms.fullscreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
    }
    return atoms;
}

bool cardinal(Window w, Atom property, unsigned long* out) {
    std::vector<unsigned long> items;
    if (!read_longs(w, property, XA_CARDINAL, &items, 1) || items.empty()) return false;
    *out = items[0];
    return true;
}

// What the root tells of every window: the active one and the number of
// desktops. A listing asks for each of its windows in turn; the root is
// read again once it is older than a listing of many windows takes.
struct RootFacts {
    std::chrono::steady_clock::time_point read{};
    Display* display = nullptr;
    Window active = 0;
    unsigned long desktops = 0;
};

const RootFacts& root_facts() {
    static RootFacts facts;
    constexpr auto kFresh = std::chrono::milliseconds(100);
    auto now = std::chrono::steady_clock::now();
    const Desktop& d = *desktop();
    if (facts.display == d.display && now - facts.read < kFresh) return facts;
    facts = RootFacts{now, d.display};
    std::vector<unsigned long> active;
    if (read_longs(d.root, d.atoms.activeWindow, XA_WINDOW, &active, 1) && !active.empty())
        facts.active = active[0];
    cardinal(d.root, extra_atoms().numberOfDesktops, &facts.desktops);
    return facts;
}

// The workspace as a pager counts it; WKS_NONE where the manager keeps none.
LONG workspace_of(Window w) {
    unsigned long mine = 0;
    if (root_facts().desktops == 0 || !window_desktop(w, &mine)) return WKS_NONE;
    return mine == kAllDesktops ? WKS_ALL : static_cast<LONG>(mine + 1);
}

int move_to_workspace(Window w, LONG n) {
    const Desktop& d = *desktop();
    unsigned long count = 0;
    if (!wm_supports(d.atoms.wmDesktop) ||
        !cardinal(d.root, extra_atoms().numberOfDesktops, &count))
        return DESKTOP_UNSUPPORTED;
    if (n < 1 || static_cast<unsigned long>(n) > count) return DESKTOP_NO_WORKSPACE;
    auto target = static_cast<unsigned long>(n - 1);
    send_to_root(w, d.atoms.wmDesktop, static_cast<long>(target), kSourcePager);
    return wait_for([w, target] {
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
    return wait_for([w, &d, atom, on] { return has_atom(w, d.atoms.wmState, atom) == on; },
                    wait_budget_ms())
               ? DESKTOP_DONE
               : DESKTOP_NOT_TAKEN;
}

}  // namespace

int x11_app_names(ULONG handle, std::vector<std::string>* out) {
    if (desktop() == nullptr) return DESKTOP_NO_WINDOW;
    XClassHint hint{};
    if (XGetClassHint(desktop()->display, handle, &hint) == 0)
        return desktop_take_reply_error() == 0 ? DESKTOP_DONE : DESKTOP_NO_WINDOW;
    // The class names the application; the instance is its other name.
    if (hint.res_class != nullptr && *hint.res_class != '\0') out->push_back(hint.res_class);
    if (hint.res_name != nullptr && *hint.res_name != '\0') out->push_back(hint.res_name);
    if (hint.res_class != nullptr) XFree(hint.res_class);
    if (hint.res_name != nullptr) XFree(hint.res_name);
    return DESKTOP_DONE;
}

int x11_query_state(ULONG handle, DesktopState* out) {
    if (desktop() == nullptr) return DESKTOP_NO_WINDOW;
    const Desktop& d = *desktop();
    out->workspace = workspace_of(handle);
    out->focused = root_facts().active == handle;
    std::vector<unsigned long> state;
    read_longs(handle, d.atoms.wmState, XA_ATOM, &state);
    auto holds = [&state](Atom a) { return std::find(state.begin(), state.end(), a) != state.end(); };
    out->fullscreen = holds(extra_atoms().fullscreen);
    out->above = holds(d.atoms.stateAbove);
    // A window that has gone answers with an error, not with a state.
    return desktop_take_reply_error() == 0 ? DESKTOP_DONE : DESKTOP_NO_WINDOW;
}

int x11_set_state(ULONG handle, ULONG what, LONG value) {
    if (desktop() == nullptr || !window_exists(handle)) return DESKTOP_NO_WINDOW;
    int rc = DESKTOP_UNSUPPORTED;
    switch (what) {
        case WST_WORKSPACE: rc = move_to_workspace(handle, value); break;
        case WST_FULLSCREEN: rc = set_net_state(handle, extra_atoms().fullscreen, value != 0); break;
        case WST_ABOVE: rc = set_net_state(handle, desktop()->atoms.stateAbove, value != 0); break;
        default: break;
    }
    if (desktop_take_x_error() != 0) return DESKTOP_NO_WINDOW;
    return rc;
}
