// The X desktop's states beyond position and size: the application of a
// window (WM_CLASS), the active window, its virtual desktop, full screen and
// above the others, each change asked of the window manager through EWMH and
// read back from what it then says.
#include <algorithm>
#include <string_view>

#include "platform/host/desktop/x11/x11_calls.h"
#include "platform/host/desktop/x11/x11_connection.h"
#include "platform/host/desktop/x11/x11_geometry.h"
#include "platform/host/desktop/x11/x11_recent.h"

namespace taskherd::x11 {

namespace {

// The workspace as a pager counts it; WKS_NONE where the manager keeps none.
LONG workspace_of(bool hasCount, unsigned long count, bool hasDesktop, unsigned long mine) {
    if (!hasCount || count == 0 || !hasDesktop) return WKS_NONE;
    return mine == kAllDesktops ? WKS_ALL : static_cast<LONG>(mine + 1);
}

// What the last listing read of the window, else read now in one round trip.
int read_facts(Window w, RootFacts* root, WindowFacts* out) {
    if (desktop() == nullptr) return DESKTOP_NO_WINDOW;
    if (listed_facts(w, root, out)) return DESKTOP_DONE;
    RootFactsAsk rootAsk = ask_root_facts();
    FactsAsk ask = ask_facts(w);
    *root = take_root_facts(rootAsk);
    *out = take_facts(ask);
    // A window that has gone answers with an error, not with its facts.
    return desktop_take_reply_error() == 0 ? DESKTOP_DONE : DESKTOP_NO_WINDOW;
}

int move_to_workspace(Window w, LONG n) {
    const Desktop& d = *desktop();
    if (!wm_supports(d.atoms.wmDesktop)) return DESKTOP_UNSUPPORTED;
    RootFacts root = take_root_facts(ask_root_facts());
    if (!root.hasCount) return DESKTOP_UNSUPPORTED;
    if (n < 1 || static_cast<unsigned long>(n) > root.count) return DESKTOP_NO_WORKSPACE;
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
    RootFacts root;
    WindowFacts facts;
    if (read_facts(handle, &root, &facts) != DESKTOP_DONE) return DESKTOP_NO_WINDOW;
    // WM_CLASS holds the instance, then the class, each ended by a NUL. The
    // class names the application; the instance is its other name.
    std::string_view all(facts.klass);
    std::string_view instance = all.substr(0, all.find('\0'));
    std::string_view rest = all.substr(std::min(all.size(), instance.size() + 1));
    std::string_view klass = rest.substr(0, rest.find('\0'));
    if (!klass.empty()) out->emplace_back(klass);
    if (!instance.empty()) out->emplace_back(instance);
    return DESKTOP_DONE;
}

int x11_query_state(ULONG handle, DesktopState* out) {
    RootFacts root;
    WindowFacts facts;
    int rc = read_facts(handle, &root, &facts);
    if (rc != DESKTOP_DONE) return rc;
    const DesktopAtoms& a = desktop()->atoms;
    out->workspace = workspace_of(root.hasCount, root.count, facts.hasDesktop, facts.desktop);
    out->focused = root.hasActive && root.active == handle;
    const std::vector<unsigned long>& atoms = facts.netState;
    auto holds = [&atoms](Atom x) {
        return std::find(atoms.begin(), atoms.end(), x) != atoms.end();
    };
    out->fullscreen = holds(a.stateFullscreen);
    out->above = holds(a.stateAbove);
    return DESKTOP_DONE;
}

int x11_set_state(ULONG handle, ULONG what, LONG value) {
    WindowState before;
    bool found = desktop() != nullptr && recent_window_state(handle, &before);
    forget_recent_reads();
    if (!found) return DESKTOP_NO_WINDOW;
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
