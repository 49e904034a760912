// Frame rectangles and window state read back from the X server.
#include "platform/host/x11/x11_geometry.h"

#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cstdlib>
#include <array>
#include <vector>

#include "platform/host/x11/x11_calls.h"

namespace {

// Turns what the server and the window manager report about a window into a visible frame
// rectangle and three state flags. x11_query calls query_frame, which finds the client's place on
// the root, widens it by the frame extents and passes on to query_state for the flags. Where a
// manager leaves a property out, the code falls back: missing extents count as zero, a missing
// WM_STATE as withdrawn, a missing work area as the whole screen. desktop() is dereferenced
// directly, so the connection must be open first.
FrameExtents read_extents(Window w, Atom property) {
    std::vector<unsigned long> e;
    FrameExtents out;
    // The four values come as left, right, top, bottom, the order of the struct's fields; a
    // shorter property leaves all sides at zero.
    if (read_longs(w, property, XCB_ATOM_CARDINAL, &e, 4) && e.size() == 4) {
        out = {static_cast<long>(e[0]), static_cast<long>(e[1]), static_cast<long>(e[2]),
               static_cast<long>(e[3])};
    }
    return out;
}

// A 32-bit CARDINAL of `w`; false when it has none.
bool read_cardinal(Window w, Atom property, unsigned long* out) {
    std::vector<unsigned long> v;
    if (!read_longs(w, property, XCB_ATOM_CARDINAL, &v, 1) || v.empty()) return false;
    *out = v[0];
    return true;
}

}  // namespace

FrameExtents client_margin(Window w) {
    return read_extents(w, desktop()->atoms.gtkFrameExtents);
}

FrameExtents frame_extents(Window w) {
    FrameExtents frame = read_extents(w, desktop()->atoms.frameExtents);
    FrameExtents margin = client_margin(w);
    // A client with its own frame and a 26 pixel shadow, under a manager that adds nothing, gives
    // 0 - 26 = -26 on that side, so query_frame moves the edge inwards.
    return {frame.left - margin.left, frame.right - margin.right, frame.top - margin.top,
            frame.bottom - margin.bottom};
}

bool window_desktop(Window w, unsigned long* out) {
    return read_cardinal(w, desktop()->atoms.wmDesktop, out);
}

bool on_other_desktop(Window w) {
    const Desktop& d = *desktop();
    unsigned long mine = 0, shown = 0;
    // A window shown on all desktops carries 0xFFFFFFFF and is never on another one. The
    // comparison relies on read_longs cutting items to 32 bits.
    if (!window_desktop(w, &mine) || mine == kAllDesktops) return false;
    // When the root does not tell the current desktop, the answer is false and the window is
    // treated as being on the shown one.
    return read_cardinal(d.root, d.atoms.currentDesktop, &shown) && mine != shown;
}

bool window_viewable(Window w) {
    WindowAttributes a;
    return window_exists(w, &a) && a.map_state == XCB_MAP_STATE_VIEWABLE;
}

bool window_minimized(Window w) {
    const DesktopAtoms& a = desktop()->atoms;
    bool hiddenState = has_atom(w, a.wmState, a.wmStateHidden);
    // Managers also make the windows of the other desktops Iconic.
    if (icccm_state(w) == XCB_ICCCM_WM_STATE_ICONIC) return hiddenState || !on_other_desktop(w);
    // Some managers (jwm, fvwm) leave _NET_WM_STATE_HIDDEN behind once the
    // window is back: it counts only while the window is not shown.
    return hiddenState && !window_viewable(w) && !on_other_desktop(w);
}

long icccm_state(Window w) {
    Atom a = desktop()->atoms.icccmState;
    std::vector<unsigned long> state;
    // WM_STATE holds the state and an icon window; only the first is used.
    if (!read_longs(w, a, a, &state, 2) || state.empty()) return XCB_ICCCM_WM_STATE_WITHDRAWN;
    return static_cast<long>(state[0]);
}

bool window_hidden(Window w) {
    const Desktop& d = *desktop();
    std::vector<unsigned long> mark;
    // The presence of the mark is what counts, not its value.
    if (read_longs(w, d.atoms.ourHidden, XCB_ATOM_CARDINAL, &mark, 1)) return true;
    // Under a manager an unmapped window may just be minimized, so WM_STATE decides. Without one
    // nobody maintains WM_STATE and the map state has to do; a window that is gone then counts as
    // hidden.
    if (wm_running()) return icccm_state(w) == XCB_ICCCM_WM_STATE_WITHDRAWN;
    WindowAttributes a;
    return !window_exists(w, &a) || a.map_state == XCB_MAP_STATE_UNMAPPED;
}

LONG screen_height() { return desktop()->screen->height_in_pixels; }

bool query_frame(Window w, DesktopWindow* out) {
    const Desktop& d = *desktop();
    WindowAttributes a;
    if (!window_exists(w, &a)) return false;
    int rootX = 0, rootY = 0;
    // The window's own x and y are relative to its parent, which is the frame under a reparenting
    // manager, so its corner is translated to root coordinates instead.
    xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(
        d.connection, xcb_translate_coordinates(d.connection, w, d.root, 0, 0), nullptr);
    if (t != nullptr) rootX = t->dst_x, rootY = t->dst_y;
    std::free(t);
    FrameExtents e = frame_extents(w);
    out->handle = static_cast<ULONG>(w);
    out->hasGeometry = true;
    // For a client of 800 by 600 at 105, 130 with extents of 5 left, 5 right, 30 top and 5 bottom,
    // the frame is at 100, 100 and measures 810 by 635. move_resize does the reverse.
    out->left = static_cast<LONG>(rootX - e.left);
    out->top = static_cast<LONG>(rootY - e.top);
    out->width = static_cast<LONG>(a.width + e.left + e.right);
    out->height = static_cast<LONG>(a.height + e.top + e.bottom);
    return query_state(w, out);
}

namespace {

// True when the manager sets `state` itself: one that does not announce it
// may keep whatever a client (or this tool) wrote (bspwm).
bool manager_state(const std::vector<unsigned long>& states, Atom state) {
    return wm_supports(state) && std::find(states.begin(), states.end(), state) != states.end();
}

// The work area of the desktop shown now, as x, y, width, height; the screen
// where the manager announces none.
std::array<long, 4> work_area() {
    const Desktop& d = *desktop();
    std::vector<unsigned long> areas;
    unsigned long shown = 0;
    // `shown` stays 0 when the property is missing, which picks the first desktop's area.
    read_cardinal(d.root, d.atoms.currentDesktop, &shown);
    bool listed = read_longs(d.root, d.atoms.workArea, XCB_ATOM_CARDINAL, &areas);
    // Each desktop has four values. With desktop 2 shown the list needs at least 12, and items 8
    // to 11 are used; a shorter list falls through to the screen size.
    if (listed && areas.size() >= 4 * (shown + 1)) {
        const unsigned long* a = &areas[4 * shown];
        return {static_cast<long>(a[0]), static_cast<long>(a[1]), static_cast<long>(a[2]),
                static_cast<long>(a[3])};
    }
    return {0, 0, d.screen->width_in_pixels, screen_height()};
}

}  // namespace

bool maximized_either_way(Window w) {
    const DesktopAtoms& a = desktop()->atoms;
    std::vector<unsigned long> states;
    read_longs(w, a.wmState, XCB_ATOM_ATOM, &states);
    return manager_state(states, a.maxVert) || manager_state(states, a.maxHorz);
}

bool fills_work_area(Window w, const DesktopWindow& frame) {
    // Without a manager nothing maximizes windows, so a window that happens to have this size is
    // not taken for maximized.
    if (!wm_running()) return false;
    std::array<long, 4> area = work_area();
    xcb_size_hints_t h{};
    long stepW = 1, stepH = 1;
    if (read_size_hints(w, &h) && (h.flags & XCB_ICCCM_SIZE_HINT_P_RESIZE_INC)) {
        // An increment of 0 would make the range in `within` empty, so that even an exact fit
        // failed; the step is at least 1.
        stepW = std::max(1, h.width_inc);
        stepH = std::max(1, h.height_inc);
    }
    // The top left corner exactly; the other edges within a resize step (a
    // terminal's rows and columns).
    auto within = [](long size, long full, long step) {
        // With a full height of 1050 and a step of 18, sizes from 1033 to 1050 pass; with a step
        // of 1 only 1050 does.
        return size <= full && size > full - step;
    };
    return frame.left == area[0] && frame.top == area[1] && within(frame.width, area[2], stepW) &&
           within(frame.height, area[3], stepH);
}

bool query_state(Window w, DesktopWindow* out) {
    const DesktopAtoms& a = desktop()->atoms;
    std::vector<unsigned long> states;
    read_longs(w, a.wmState, XCB_ATOM_ATOM, &states);
    out->minimized = window_minimized(w);
    // Both directions are required here, unlike in maximized_either_way; a window maximized only
    // vertically is not reported as maximized.
    out->maximized = manager_state(states, a.maxVert) && manager_state(states, a.maxHorz);
    out->hidden = window_hidden(w);
    return desktop_take_x_error() == 0;
}

int x11_query(ULONG handle, DesktopWindow* out) {
    // Filled locally first, so the caller's structure stays untouched when the window is gone.
    DesktopWindow w;
    if (!query_frame(handle, &w)) return DESKTOP_NO_WINDOW;
    *out = w;
    return DESKTOP_DONE;
}

bool read_size_hints(Window w, xcb_size_hints_t* out) {
    xcb_connection_t* c = desktop()->connection;
    // Sends the request and waits for its reply at once; a zero result covers both a missing
    // property and a failed request.
    return xcb_icccm_get_wm_normal_hints_reply(c, xcb_icccm_get_wm_normal_hints(c, w), out,
                                               nullptr) != 0;
}

bool x11_screen_size(LONG* width, LONG* height) {
    *width = desktop()->screen->width_in_pixels;
    *height = screen_height();
    return true;
}
