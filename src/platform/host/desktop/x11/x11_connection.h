// The desktop half's connection to the X server: the connection, the atoms
// it uses, errors recorded instead of raised, property reads (one at a time
// or asked for first and taken later, so that a stage of requests costs one
// round trip) and the client messages that talk to the window manager.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace taskherd::x11 {

using Window = xcb_window_t;
using Atom = xcb_atom_t;
using Time = xcb_timestamp_t;

struct DesktopAtoms {
    Atom clientList, supported, supportingWmCheck, activeWindow;
    Atom wmName, wmPid, wmState, wmStateHidden, skipTaskbar, maxVert, maxHorz;
    Atom frameExtents, moveResize, restack, closeWindow;
    Atom icccmState, wmProtocols, wmDeleteWindow, utf8String, ourHidden, stamp;
    Atom currentDesktop, wmDesktop, allowedActions, actionMinimize, actionMaximizeHorz;
    Atom actionMaximizeVert, actionMove, gtkFrameExtents, windowType, typeDesktop, typeDock;
    Atom stateAbove, stateBelow, strut, workArea, wmChangeState, compoundText;
    Atom numberOfDesktops, stateFullscreen;
};

struct Desktop {
    xcb_connection_t* connection = nullptr;
    const xcb_screen_t* screen = nullptr;
    Window root = 0;
    DesktopAtoms atoms{};
    Window stampWindow = 0;  // ours, unmapped: its PropertyNotify carries a server time
};

// The open desktop, or null before WinInitialize and after WinTerminate.
Desktop* desktop();
// Opens $DISPLAY; false when it cannot be opened.
bool desktop_open();
void desktop_close();

// The code of the first X error since the last call (0: none), after the
// requests sent so far have been answered.
int desktop_take_x_error();
// The same without waiting: enough after a request that has a reply, whose
// error comes back with it.
int desktop_take_reply_error();
// The same once replies came in: the errors of the requests before them are
// in too.
int desktop_take_answered_errors();
// Keeps the code of an error that came back with a reply (null: none); frees it.
void desktop_note_error(xcb_generic_error_t* error);
// Sends what was asked so far.
void desktop_flush();

// Has the server tell us when `w` or the desktop changes: properties,
// geometry, mapping, stacking. Our own selection only; the window's
// clients keep theirs.
void watch_window(Window w);
// Waits until an event comes in or `timeout` passes; true when one came
// (or had come since the last wait).
bool desktop_await_event(std::chrono::microseconds timeout);
// True when an event has come in that the server sent once it had begun on
// our request numbered `sequence`: an event sent before then tells of a
// change that request saw.
bool event_since(unsigned int sequence);
// When a window last had a ConfigureNotify (its geometry changed).
std::chrono::steady_clock::time_point last_configure();
// wait_for, woken by the server's events rather than only by its steps.
bool x11_wait_for(const std::function<bool()>& applied, int ms = 2000);

// A property read asked for; its reply is taken (or dropped) exactly once.
struct PropertyAsk {
    xcb_get_property_cookie_t cookie{};
    Atom type = 0;
};
constexpr Atom kAnyType = XCB_GET_PROPERTY_TYPE_ANY;
// Asks for `property` of `w` of `type` (kAnyType for any), up to `max` 32-bit units.
PropertyAsk ask_property(Window w, Atom property, Atom type, uint32_t max);
// The 32-bit items of an asked property; false when it is missing, of
// another type or format, or the window is gone.
bool take_longs(const PropertyAsk& ask, std::vector<unsigned long>* out);
// The first 32-bit item of an asked property; false when there is none.
bool take_first_long(const PropertyAsk& ask, unsigned long* out);
// The 8-bit items of an asked property, with its type.
bool take_bytes(const PropertyAsk& ask, std::string* out, Atom* type);
bool take_has_atom(const PropertyAsk& ask, Atom value);

// A 32-bit property of `type` (kAnyType for any), up to `max` items.
// False when it is missing, of another type or the window is gone.
bool read_longs(Window w, Atom property, Atom type, std::vector<unsigned long>* out,
                uint32_t max = 4096);
// An 8-bit property of any type, with its type.
bool read_bytes(Window w, Atom property, std::string* out, Atom* type);
bool has_atom(Window w, Atom property, Atom value);

// True when an EWMH window manager runs: the root's _NET_SUPPORTING_WM_CHECK
// names a window that names itself.
bool wm_running();
// True when the running window manager lists `atom` in _NET_SUPPORTED.
bool wm_supports(Atom atom);

// The children of a window, bottom first, as QueryTree gives them; ok is
// false when the window is gone.
struct WindowChildren {
    Window root = 0, parent = 0;
    std::vector<Window> items;
    unsigned int count = 0;
    bool ok = false;
    explicit WindowChildren(Window w);
};
// The managed client in `w`: `w` itself or a window at most `depth` levels
// below it that holds WM_STATE; 0 when there is none.
Window client_within(Window w, int depth);

// The source of our EWMH requests: a pager, which managers obey as a user.
constexpr long kSourcePager = 2;
// Sends a client message about `w` to the root, as EWMH requests are sent.
void send_to_root(Window w, Atom type, long l0, long l1 = 0, long l2 = 0, long l3 = 0, long l4 = 0);
// Asks for a server timestamp: a property change on our own window, whose
// event carries it.
void ask_server_time();
// The server timestamp asked for (asked now when it was not): the time of
// that request. Each asks anew once taken.
Time server_time();

// What the attributes and the geometry of a window say about it.
struct WindowAttributes {
    uint8_t map_state = XCB_MAP_STATE_UNMAPPED;
    bool override_redirect = false;
    int width = 0, height = 0;
};
// True when `w` still exists (its attributes can be read).
bool window_exists(Window w, WindowAttributes* attributes = nullptr);

// How long a request may take before it counts as refused: two seconds where
// the window manager lists the actions it allows (and so says no at once),
// else a fraction of a second, since a manager without that list, a tiling
// one above all, refuses by doing nothing.
int wait_budget_ms();
// Adds (`add`) or removes `a1` and `a2` (0: none) in _NET_WM_STATE: a request
// to the window manager for a managed window, the property itself otherwise.
void change_net_state(Window w, bool add, Atom a1, Atom a2 = 0);

}  // namespace taskherd::x11
