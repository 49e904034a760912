// Frame rectangles and window state read back from the X server.
#include "platform/host/desktop/x11/x11_geometry.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/host/desktop/x11/x11_calls.h"
#include "platform/host/desktop/x11/x11_recent.h"

namespace taskherd::x11 {

namespace {

// Reads a window's geometry, properties and hints into one WindowState and derives from that
// snapshot where its visible frame lies and whether it is minimized, maximized, hidden or on
// another desktop. read_window_state sends its whole batch of requests before it takes a reply.
// The functions that take a WindowState judge what was read then, though several also consult
// wm_running or wm_supports. The overloads that take a Window do a read of their own first.
FrameExtents take_extents(const PropertyAsk& ask) {
    std::vector<unsigned long> e;
    FrameExtents out;
    if (take_longs(ask, &e) && e.size() == 4) {
        out = {static_cast<long>(e[0]), static_cast<long>(e[1]), static_cast<long>(e[2]),
               static_cast<long>(e[3])};
    }
    return out;
}

PropertyAsk ask_extents(Window w, Atom property) {
    return ask_property(w, property, XCB_ATOM_CARDINAL, 4);
}

PropertyAsk ask_cardinal(Window w, Atom property) {
    return ask_property(w, property, XCB_ATOM_CARDINAL, 1);
}

bool has(const std::vector<unsigned long>& atoms, Atom atom) {
    return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

// True when the manager sets `state` itself: one that does not announce it
// may keep whatever a client (or this tool) wrote (bspwm).
bool manager_state(const std::vector<unsigned long>& states, Atom state) {
    return wm_supports(state) && has(states, state);
}

}  // namespace

// Returns false for window 0 without touching `out`; after any later failure `out` is reset and
// may be partly filled, so use it only on true.
bool read_window_state(Window w, WindowState* out) {
    if (w == 0) return false;
    const Desktop& d = *desktop();
    const DesktopAtoms& a = d.atoms;
    xcb_connection_t* c = d.connection;
    // Every request goes out before the first reply is awaited, so the batch costs about one round
    // trip instead of one for each request.
    auto attributes = xcb_get_window_attributes(c, w);
    auto geometry = xcb_get_geometry(c, w);
    // Maps the window's own corner (0, 0) to root coordinates; the position in the geometry reply
    // is relative to the parent, which may be a manager's frame.
    auto translated = xcb_translate_coordinates(c, w, d.root, 0, 0);
    PropertyAsk frame = ask_extents(w, a.frameExtents), margin = ask_extents(w, a.gtkFrameExtents);
    PropertyAsk net = ask_property(w, a.wmState, XCB_ATOM_ATOM, 4096);
    PropertyAsk icccm = ask_property(w, a.icccmState, a.icccmState, 2);
    PropertyAsk own = ask_cardinal(w, a.wmDesktop), shown = ask_cardinal(d.root, a.currentDesktop);
    PropertyAsk mark = ask_cardinal(w, a.ourHidden);
    auto hints = xcb_icccm_get_wm_normal_hints(c, w);
    PropertyAsk allowed = ask_property(w, a.allowedActions, XCB_ATOM_ATOM, 4096);

    *out = WindowState{};
    out->window = w;
    // The number of the batch's first request, so event_since given this number also reports a
    // change that came halfway through the batch.
    out->sequence = attributes.sequence;
    auto* at = xcb_get_window_attributes_reply(c, attributes, nullptr);
    auto* g = xcb_get_geometry_reply(c, geometry, nullptr);
    auto* t = xcb_translate_coordinates_reply(c, translated, nullptr);
    // With no error slot passed, xcb drops the errors of these three, so a null reply is the only
    // sign and `ok` must carry it to the return. There the recorded errors are taken first, which
    // clears them even when `ok` is false.
    bool ok = at != nullptr && g != nullptr && t != nullptr;
    if (ok) {
        out->attributes = {at->map_state, at->override_redirect != 0, g->width, g->height};
        out->rootX = t->dst_x;
        out->rootY = t->dst_y;
    }
    std::free(at);
    std::free(g);
    std::free(t);
    // Taken even when `ok` is false, because the reply to each ask has to be collected exactly
    // once.
    out->frame = take_extents(frame);
    out->margin = take_extents(margin);
    take_longs(net, &out->netState);
    std::vector<unsigned long> state;
    // Only the first item, the state, is kept; the second, the icon window, goes unused.
    if (take_longs(icccm, &state) && !state.empty()) out->icccm = static_cast<long>(state[0]);
    out->hasDesktop = take_first_long(own, &out->desktop);
    out->hasShown = take_first_long(shown, &out->shown);
    std::vector<unsigned long> marked;
    // The mark counts by being there; its value is not looked at.
    out->marked = take_longs(mark, &marked);
    out->hasHints = xcb_icccm_get_wm_normal_hints_reply(c, hints, &out->hints, nullptr) != 0;
    out->hasAllowed = take_longs(allowed, &out->allowed);
    // A window that went away meanwhile fails here, and so do the requests
    // sent before these, whose errors are in by now.
    return desktop_take_answered_errors() == 0 && ok;
}

// Without a list to go by, from the manager or on the window, nothing counts as forbidden. With
// one, every action asked about must be in it.
bool manager_allows(const WindowState& s, const std::vector<Atom>& actions) {
    if (!wm_supports(desktop()->atoms.allowedActions) || !s.hasAllowed) return true;
    return std::all_of(actions.begin(), actions.end(), [&s](Atom action) {
        return std::find(s.allowed.begin(), s.allowed.end(), action) != s.allowed.end();
    });
}

// The manager's frame adds to the window and the GTK margin, an invisible shadow inside it, takes
// away, so a side can be negative: frame 0 and margin 26 give -26.
FrameExtents frame_extents(const WindowState& s) {
    return {s.frame.left - s.margin.left, s.frame.right - s.margin.right,
            s.frame.top - s.margin.top, s.frame.bottom - s.margin.bottom};
}

// Asks for just the two properties the subtraction needs rather than a full state; `margin` may be
// null.
FrameExtents frame_extents(Window w, FrameExtents* margin) {
    const DesktopAtoms& a = desktop()->atoms;
    PropertyAsk frame = ask_extents(w, a.frameExtents), gtk = ask_extents(w, a.gtkFrameExtents);
    WindowState s;
    s.frame = take_extents(frame);
    s.margin = take_extents(gtk);
    if (margin != nullptr) *margin = s.margin;
    return frame_extents(s);
}

bool window_desktop(Window w, unsigned long* out) {
    return take_first_long(ask_cardinal(w, desktop()->atoms.wmDesktop), out);
}

// An unknown desktop, the window's or the shown one, counts as not being elsewhere, and so does a
// window on all desktops.
bool on_other_desktop(const WindowState& s) {
    if (!s.hasDesktop || s.desktop == kAllDesktops) return false;
    return s.hasShown && s.desktop != s.shown;
}

bool on_other_desktop(Window w) {
    WindowState s;
    return read_window_state(w, &s) && on_other_desktop(s);
}

// Viewable needs every ancestor mapped too, so a mapped window inside an unmapped frame does not
// pass.
bool window_viewable(const WindowState& s) {
    return s.attributes.map_state == XCB_MAP_STATE_VIEWABLE;
}

bool window_minimized(const WindowState& s) {
    // For example, an Iconic window on desktop 2 while 0 is shown is minimized only if it also has
    // the hidden state; on desktop 0, Iconic alone is enough.
    bool hiddenState = has(s.netState, desktop()->atoms.wmStateHidden);
    // Managers also make the windows of the other desktops Iconic.
    if (s.icccm == XCB_ICCCM_WM_STATE_ICONIC) return hiddenState || !on_other_desktop(s);
    // Some managers (jwm, fvwm) leave _NET_WM_STATE_HIDDEN behind once the
    // window is back: it counts only while the window is not shown.
    return hiddenState && !window_viewable(s) && !on_other_desktop(s);
}

// A window that cannot be read counts as not minimized.
bool window_minimized(Window w) {
    WindowState s;
    return read_window_state(w, &s) && window_minimized(s);
}

bool window_withdrawn(const WindowState& s) {
    if (s.attributes.map_state != XCB_MAP_STATE_UNMAPPED) return false;
    // Under a manager, being unmapped is not enough, since a minimized window may be unmapped as
    // well; WM_STATE decides.
    return !wm_running() || s.icccm == XCB_ICCCM_WM_STATE_WITHDRAWN;
}

namespace {

// True when the window is withdrawn or carries our hidden mark.
bool window_hidden(const WindowState& s) {
    // Our own mark settles it whatever the manager or the map state says.
    if (s.marked) return true;
    if (wm_running()) return s.icccm == XCB_ICCCM_WM_STATE_WITHDRAWN;
    return s.attributes.map_state == XCB_MAP_STATE_UNMAPPED;
}

// The work area of the desktop shown now, as x, y, width, height; the screen
// where the manager announces none.
std::array<long, 4> work_area() {
    const Desktop& d = *desktop();
    PropertyAsk current = ask_cardinal(d.root, d.atoms.currentDesktop);
    PropertyAsk listed = ask_property(d.root, d.atoms.workArea, XCB_ATOM_CARDINAL, 4096);
    std::vector<unsigned long> areas;
    unsigned long shown = 0;
    take_first_long(current, &shown);
    // The list holds four numbers per desktop: with desktop 1 shown, at least 8 are needed and its
    // area starts at index 4. A shorter list falls back to the whole screen.
    if (take_longs(listed, &areas) && areas.size() >= 4 * (shown + 1)) {
        const unsigned long* a = &areas[4 * shown];
        return {static_cast<long>(a[0]), static_cast<long>(a[1]), static_cast<long>(a[2]),
                static_cast<long>(a[3])};
    }
    return {0, 0, d.screen->width_in_pixels, screen_height()};
}

}  // namespace

LONG screen_height() { return desktop()->screen->height_in_pixels; }

// One direction is enough here, while state_frame calls a window maximized only with both.
bool maximized_either_way(const WindowState& s) {
    const DesktopAtoms& a = desktop()->atoms;
    return manager_state(s.netState, a.maxVert) || manager_state(s.netState, a.maxHorz);
}

bool fills_work_area(const WindowState& s, const DesktopWindow& frame) {
    if (!wm_running()) return false;
    std::array<long, 4> area = work_area();
    long stepW = 1, stepH = 1;
    if (s.hasHints && (s.hints.flags & XCB_ICCCM_SIZE_HINT_P_RESIZE_INC)) {
        // The step stays at least 1: with 0, `within` could hold for no size at all.
        stepW = std::max(1, s.hints.width_inc);
        stepH = std::max(1, s.hints.height_inc);
    }
    // The top left corner exactly; the other edges within a resize step (a
    // terminal's rows and columns).
    auto within = [](long size, long full, long step) {
        // With a full size of 1000 and a step of 18, sizes 983 to 1000 pass; with a step of 1,
        // only 1000 does.
        return size <= full && size > full - step;
    };
    return frame.left == area[0] && frame.top == area[1] && within(frame.width, area[2], stepW) &&
           within(frame.height, area[3], stepH);
}

void state_frame(const WindowState& s, DesktopWindow* out) {
    const DesktopAtoms& a = desktop()->atoms;
    FrameExtents e = frame_extents(s);
    out->handle = static_cast<ULONG>(s.window);
    out->hasGeometry = true;
    // Negative extents move the corner inwards: a window at x 100, 852 wide, with extents of -26
    // left and right, gets left 126 and width 800.
    out->left = static_cast<LONG>(s.rootX - e.left);
    out->top = static_cast<LONG>(s.rootY - e.top);
    out->width = static_cast<LONG>(s.attributes.width + e.left + e.right);
    out->height = static_cast<LONG>(s.attributes.height + e.top + e.bottom);
    out->minimized = window_minimized(s);
    out->maximized = manager_state(s.netState, a.maxVert) && manager_state(s.netState, a.maxHorz);
    out->hidden = window_hidden(s);
}

// Sends and waits at once, a round trip of its own; false when the hints cannot be read.
bool read_size_hints(Window w, xcb_size_hints_t* out) {
    xcb_connection_t* c = desktop()->connection;
    return xcb_icccm_get_wm_normal_hints_reply(c, xcb_icccm_get_wm_normal_hints(c, w), out,
                                               nullptr) != 0;
}

int x11_query(ULONG handle, DesktopWindow* out) {
    WindowState s;
    // On failure the caller's `out` stays as it was, since the answer is built in a local and
    // copied only when complete.
    if (!recent_window_state(handle, &s)) return DESKTOP_NO_WINDOW;
    DesktopWindow w;
    state_frame(s, &w);
    *out = w;
    return DESKTOP_DONE;
}

bool x11_screen_size(LONG* width, LONG* height) {
    *width = desktop()->screen->width_in_pixels;
    *height = screen_height();
    // No request is sent, so there is nothing to fail; the desktop must be open, as its screen
    // record is read directly.
    return true;
}

}  // namespace taskherd::x11
