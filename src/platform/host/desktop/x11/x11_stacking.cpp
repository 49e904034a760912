// The stacking checks of WinSetWindowPos with SWP_ZORDER, read from the
// server's own order of the top-level windows: some managers (fluxbox) keep
// _NET_CLIENT_LIST_STACKING in mapping order, so only the server tells.
#include "platform/host/desktop/x11/x11_stacking.h"

#include <xcb/xcb_icccm.h>

#include <vector>

#include "platform/host/desktop/x11/x11_geometry.h"

namespace taskherd::x11 {

namespace {

// The layers EWMH managers keep, bottom to top.
enum Layer { kDesktopLayer, kBelowLayer, kNormalLayer, kAboveLayer, kDockLayer };

// A panel that reserves an edge of the screen is a dock even without the
// window type (icewm's task bar).
bool reserves_edge(Window w) {
    std::vector<unsigned long> strut;
    return read_longs(w, desktop()->atoms.strut, XCB_ATOM_CARDINAL, &strut, 4) && !strut.empty();
}

Layer layer_of(Window w) {
    const DesktopAtoms& a = desktop()->atoms;
    if (has_atom(w, a.windowType, a.typeDesktop)) return kDesktopLayer;
    if (has_atom(w, a.windowType, a.typeDock) || reserves_edge(w)) return kDockLayer;
    if (has_atom(w, a.wmState, a.stateBelow)) return kBelowLayer;
    if (has_atom(w, a.wmState, a.stateAbove)) return kAboveLayer;
    return kNormalLayer;
}

// True when `w` is a transient of `owner`, directly or through its owners.
bool transient_of(Window w, Window owner) {
    xcb_connection_t* c = desktop()->connection;
    for (int depth = 0; depth < 8; ++depth) {
        Window up = 0;
        if (!xcb_icccm_get_wm_transient_for_reply(c, xcb_icccm_get_wm_transient_for(c, w), &up,
                                                  nullptr) ||
            up == 0 || up == w) {
            return false;
        }
        if (up == owner) return true;
        w = up;
    }
    return false;
}

// The top-level ancestor of `w`: its frame under a reparenting window manager.
Window top_level(Window w) {
    for (;;) {
        WindowChildren tree(w);
        if (!tree.ok) return 0;
        if (tree.parent == tree.root || tree.parent == 0) return w;
        w = tree.parent;
    }
}

// The client a top-level shows (at most three levels down in its frame),
// when it is shown: 0 for unmapped windows, for the manager's own (menus,
// panels) and for minimized ones, whose frames some managers keep mapped
// (mutter). Frames may be override-redirect windows themselves (fluxbox).
Window shown_client(Window top, bool managed) {
    WindowAttributes a;
    if (!window_exists(top, &a) || a.map_state != XCB_MAP_STATE_VIEWABLE) return 0;
    if (!managed) return top;
    Window client = client_within(top, 3);
    return client != 0 && !window_minimized(client) ? client : 0;
}

// Puts `w` just above (or below) `sibling`.
void stack_next_to(Window w, Window sibling, bool above) {
    uint32_t values[] = {sibling, above ? XCB_STACK_MODE_ABOVE : XCB_STACK_MODE_BELOW};
    xcb_configure_window(desktop()->connection, w,
                         XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
}

// Where the frame of `w` stands among the root's children; -1 when it is
// not one of them.
long index_of_frame(const WindowChildren& tops, Window w) {
    Window frame = top_level(w);
    for (long i = 0; frame != 0 && i < static_cast<long>(tops.count); ++i) {
        if (tops.items[i] == frame) return i;
    }
    return -1;
}

// The top-levels between the frame at `at` and the top (bottom) of the
// stack that hold a shown window of the same layer as `w` and not one of its
// own transients (or owners): the windows that keep it from that end.
std::vector<long> in_the_way(const WindowChildren& tops, long at, Window w, bool top,
                             bool stop_at_first) {
    bool managed = wm_running();
    Layer layer = layer_of(w);
    long dir = top ? 1 : -1;  // the server lists the children bottom first
    std::vector<long> out;
    for (long i = at + dir; i >= 0 && i < static_cast<long>(tops.count); i += dir) {
        Window other = shown_client(tops.items[i], managed);
        if (other == 0 || layer_of(other) != layer) continue;
        if (top ? transient_of(other, w) : transient_of(w, other)) continue;
        out.push_back(i);
        if (stop_at_first) break;
    }
    return out;
}

}  // namespace

bool stacked_at(Window w, bool top) {
    WindowChildren tops(desktop()->root);
    long at = index_of_frame(tops, w);
    return at >= 0 && in_the_way(tops, at, w, top, true).empty();
}

void restack_frame_in_layer(Window w, bool top) {
    WindowChildren tops(desktop()->root);
    long at = index_of_frame(tops, w);
    if (at < 0) return;
    std::vector<long> blockers = in_the_way(tops, at, w, top, false);
    if (blockers.empty()) return;
    Window frame = tops.items[at];
    stack_next_to(frame, tops.items[blockers.back()], top);
    if (!top) return;
    // Its own dialogs go on above it, in the order they had.
    bool managed = wm_running();
    for (unsigned int i = 0; i < tops.count; ++i) {
        Window other = shown_client(tops.items[i], managed);
        if (other == 0 || !transient_of(other, w)) continue;
        Window sibling = frame;
        frame = tops.items[i];
        stack_next_to(frame, sibling, true);
    }
}

}  // namespace taskherd::x11
