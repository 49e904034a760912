// The X connection of the desktop half: opening, atoms, error recording,
// property reads, client messages and server timestamps.
#include "platform/host/x11/x11_connection.h"

#include <X11/Xatom.h>

#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// Keeps a single X connection in file-level state and wraps the requests and replies the X11 code
// builds on. desktop_open fills `current` and installs the error handler; the property and window
// functions then use `current` without a check, so they need an open connection. X errors come in
// through the handler rather than as return values: record_error keeps the first one, and a caller
// takes it, which also clears it, after its requests. Questions about the window manager go
// through announcement(), whose cached answer decides whether a change is sent as a message to the
// root or made directly.
Desktop current;
// What the window manager announces, read again at most every so often: a
// command asks for it many times per window, the manager changes it rarely.
struct Announcement {
    std::chrono::steady_clock::time_point readAt{};
    // `read` tells a cached answer from the initial empty one, so "no manager runs" is remembered
    // for the same time as a positive answer.
    bool read = false, running = false;
    std::vector<unsigned long> supported;
};
Announcement announced;
constexpr auto kAnnouncementAge = std::chrono::milliseconds(500);

bool isOpen = false;
int firstError = 0;

int record_error(Display*, XErrorEvent* e) {
    // One failed request often brings further errors after it; keeping the first preserves the
    // cause until somebody takes it.
    if (firstError == 0) firstError = e->error_code;
    return 0;
}

// The result is filled by position: the n-th name goes to the n-th field of DesktopAtoms. A new
// atom needs its name, its a[i] and its field at the same place, or every later field gets the
// wrong atom.
DesktopAtoms intern_atoms(Display* d) {
    const char* names[] = {
        "_NET_CLIENT_LIST", "_NET_SUPPORTED",
        "_NET_SUPPORTING_WM_CHECK", "_NET_ACTIVE_WINDOW", "_NET_WM_NAME", "_NET_WM_PID",
        "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_SKIP_TASKBAR",
        "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_FRAME_EXTENTS",
        "_NET_MOVERESIZE_WINDOW", "_NET_RESTACK_WINDOW", "_NET_CLOSE_WINDOW", "WM_STATE",
        "WM_PROTOCOLS", "WM_DELETE_WINDOW", "UTF8_STRING", "_TASKHERD_HIDDEN",
        "_TASKHERD_STAMP", "_NET_CURRENT_DESKTOP", "_NET_WM_DESKTOP", "_NET_WM_ALLOWED_ACTIONS",
        "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
        "_NET_WM_ACTION_MOVE", "_GTK_FRAME_EXTENTS", "_NET_WM_WINDOW_TYPE",
        "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_STATE_ABOVE",
        "_NET_WM_STATE_BELOW", "_NET_WM_STRUT", "_NET_WORKAREA"};
    constexpr int n = sizeof names / sizeof names[0];
    Atom a[n];
    // One call interns the whole table. False for only-if-exists makes the server create missing
    // names, so an atom nobody has used yet still gets a value.
    XInternAtoms(d, const_cast<char**>(names), n, False, a);
    return {a[0],  a[1],  a[2],  a[3],  a[4],  a[5],  a[6],  a[7],  a[8],  a[9],  a[10],
            a[11], a[12], a[13], a[14], a[15], a[16], a[17], a[18], a[19], a[20], a[21],
            a[22], a[23], a[24], a[25], a[26], a[27], a[28], a[29], a[30], a[31], a[32],
            a[33], a[34], a[35]};
}

// Shared by read_longs and read_bytes. On true the caller owns *data and must XFree it; on false
// *data is null. `max` counts 32-bit units whatever the format, so the 1024 of read_bytes allows
// 4096 bytes. A property that exists but is empty gives true with a count of 0.
bool read_property(Window w, Atom property, Atom type, int format, long max, Atom* gotType,
                   unsigned long* count, unsigned char** data) {
    int gotFormat = 0;
    unsigned long after = 0;
    *data = nullptr;
    int rc = XGetWindowProperty(current.display, w, property, 0, max, False, type, gotType,
                                &gotFormat, count, &after, data);
    // A missing property is still Success to Xlib, with null data, so both have to be tested.
    if (rc != Success || *data == nullptr) return false;
    // On a type mismatch Xlib reports the actual type and no items but may still allocate a
    // buffer, hence the XFree before giving up.
    if (gotFormat != format || (type != AnyPropertyType && *gotType != type)) {
        XFree(*data);
        *data = nullptr;
        return false;
    }
    return true;
}

}  // namespace

// The pointer refers to static storage and is not the caller's to free; after desktop_close it
// must be fetched again.
Desktop* desktop() { return isOpen ? &current : nullptr; }

bool desktop_open() {
    if (isOpen) return true;
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) return false;
    // Installed before the first request that can fail, because Xlib's default handler ends the
    // process on an error such as BadWindow. The handler is process-wide, not tied to this
    // display.
    XSetErrorHandler(record_error);
    current.display = d;
    current.root = DefaultRootWindow(d);
    current.atoms = intern_atoms(d);
    XSetWindowAttributes attributes{};
    // server_time waits for PropertyNotify on this window; without this mask the event would never
    // be delivered and the wait would not end.
    attributes.event_mask = PropertyChangeMask;
    // The window is never mapped here. InputOnly requires border width and depth to be 0.
    current.stampWindow = XCreateWindow(d, current.root, -10, -10, 1, 1, 0, 0, InputOnly,
                                        CopyFromParent, CWEventMask, &attributes);
    isOpen = true;
    return true;
}

void desktop_close() {
    if (!isOpen) return;
    // The cached answer belongs to the connection being closed and must not be served to the next
    // one.
    announced = Announcement{};
    XDestroyWindow(current.display, current.stampWindow);
    XCloseDisplay(current.display);
    current = Desktop{};
    isOpen = false;
}

int desktop_take_x_error() {
    // Errors arrive asynchronously. XSync waits until the server has handled every request sent so
    // far, so an error from a request without a reply is recorded before it is taken.
    if (isOpen) XSync(current.display, False);
    return desktop_take_reply_error();
}

// Enough after a call that waited for a reply, since errors of earlier requests have been read by
// then; it saves the extra round trip of desktop_take_x_error.
int desktop_take_reply_error() {
    int e = firstError;
    firstError = 0;
    return e;
}

// Clears `out` first, so a failed read leaves it empty and callers may ignore the result. True
// with an empty vector means the property is there without items.
bool read_longs(Window w, Atom property, Atom type, std::vector<unsigned long>* out, long max) {
    Atom gotType = 0;
    unsigned long count = 0;
    unsigned char* data = nullptr;
    out->clear();
    if (!read_property(w, property, type, 32, max, &gotType, &count, &data)) return false;
    // Xlib hands 32-bit items over as longs, sign-extended: 0xFFFFFFFF (all
    // desktops) would come back as -1.
    auto* items = reinterpret_cast<unsigned long*>(data);
    for (unsigned long i = 0; i < count; ++i) out->push_back(items[i] & 0xFFFFFFFFul);
    XFree(data);
    return true;
}

// AnyPropertyType accepts whatever type the property has and reports it in *type; only 8-bit items
// are taken.
bool read_bytes(Window w, Atom property, std::string* out, Atom* type) {
    unsigned long count = 0;
    unsigned char* data = nullptr;
    out->clear();
    if (!read_property(w, property, AnyPropertyType, 8, 1024, type, &count, &data)) return false;
    out->assign(reinterpret_cast<char*>(data), count);
    XFree(data);
    return true;
}

bool has_atom(Window w, Atom property, Atom value) {
    std::vector<unsigned long> atoms;
    read_longs(w, property, XA_ATOM, &atoms);
    return std::find(atoms.begin(), atoms.end(), value) != atoms.end();
}

namespace {

const Announcement& announcement() {
    auto now = std::chrono::steady_clock::now();
    // A steady clock is used so that setting the system time neither freezes nor expires the
    // cache.
    if (announced.read && now - announced.readAt < kAnnouncementAge) return announced;
    Announcement fresh;
    fresh.read = true;
    fresh.readAt = now;
    std::vector<unsigned long> check, self;
    Atom a = current.atoms.supportingWmCheck;
    if (read_longs(current.root, a, XA_WINDOW, &check, 1) && !check.empty()) {
        Window w = check[0];
        // The root names a check window, and that window must carry the same property naming
        // itself. After a manager dies the root property can stay behind; the read of its window
        // then fails, or gives another id, and no manager is reported.
        fresh.running = read_longs(w, a, XA_WINDOW, &self, 1) && !self.empty() && self[0] == w;
    }
    // Reading from a check window that is gone records BadWindow, which the caller must not
    // mistake for an error of its own window.
    desktop_take_reply_error();
    if (fresh.running) read_longs(current.root, current.atoms.supported, XA_ATOM, &fresh.supported);
    announced = std::move(fresh);
    return announced;
}

}  // namespace

bool wm_running() { return announcement().running; }

bool wm_supports(Atom atom) {
    // `supported` is filled only while a manager runs, so leftovers of a dead manager's list never
    // count.
    const Announcement& a = announcement();
    return a.running && std::find(a.supported.begin(), a.supported.end(), atom) != a.supported.end();
}

void send_to_root(Window w, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    long data[] = {l0, l1, l2, l3, l4};
    std::memcpy(e.xclient.data.l, data, sizeof data);
    // EWMH requests go to the root with these two masks: the manager holds SubstructureRedirect
    // there and receives them, while `window` inside the event names the window meant.
    XSendEvent(current.display, current.root, False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(current.display);
}

Time server_time() {
    // Appending zero bytes leaves the property as it is but still raises PropertyNotify, which
    // carries the server's current time.
    XChangeProperty(current.display, current.stampWindow, current.atoms.stamp, XA_STRING, 8,
                    PropModeAppend, nullptr, 0);
    XEvent e;
    // Blocks until that event comes, and takes only events of this window and mask, leaving others
    // queued.
    XWindowEvent(current.display, current.stampWindow, PropertyChangeMask, &e);
    return e.xproperty.time;
}

bool window_exists(Window w, XWindowAttributes* attributes) {
    XWindowAttributes a;
    bool ok = w != 0 && XGetWindowAttributes(current.display, w, &a) != 0;
    // Discards the BadWindow a vanished window causes, together with any error recorded earlier;
    // *attributes is written only on success.
    desktop_take_x_error();
    if (ok && attributes != nullptr) *attributes = a;
    return ok;
}

WindowChildren::WindowChildren(Window w) {
    ok = XQueryTree(current.display, w, &root, &parent, &items, &count) != 0;
    // With count at 0 a loop over the children simply does not run after a failed query.
    if (!ok) count = 0;
}

WindowChildren::~WindowChildren() {
    if (items != nullptr) XFree(items);
}

// Searches depth first for the window carrying WM_STATE: depth 0 looks at `w` alone, depth 1 also
// at its children. Returns 0 when none has it.
Window client_within(Window w, int depth) {
    std::vector<unsigned long> state;
    if (read_longs(w, current.atoms.icccmState, current.atoms.icccmState, &state, 2)) return w;
    if (depth == 0) return 0;
    WindowChildren kids(w);
    for (unsigned int i = 0; i < kids.count; ++i) {
        if (Window c = client_within(kids.items[i], depth - 1)) return c;
    }
    return 0;
}

int wait_budget_ms() {
    return wm_supports(current.atoms.allowedActions) ? 2000 : 400;
}

bool wm_allows(Window w, Atom action) {
    const DesktopAtoms& a = current.atoms;
    std::vector<unsigned long> allowed;
    // Without an announcement or a list on the window, nothing is known to be forbidden, so the
    // answer is yes. A list that is present but empty forbids every action.
    if (!wm_supports(a.allowedActions) || !read_longs(w, a.allowedActions, XA_ATOM, &allowed)) {
        return true;
    }
    return std::find(allowed.begin(), allowed.end(), action) != allowed.end();
}

void change_net_state(Window w, bool add, Atom a1, Atom a2) {
    const DesktopAtoms& a = current.atoms;
    std::vector<unsigned long> state;
    bool managed = read_longs(w, a.icccmState, a.icccmState, &state, 2) && !state.empty() &&
                   state[0] != WithdrawnState;
    if (managed && wm_running()) {
        // The first value is the action, 1 to add and 0 to remove; the final 2 names a pager as
        // the source.
        send_to_root(w, a.wmState, add ? 1 : 0, static_cast<long>(a1), static_cast<long>(a2), 2);
        return;
    }
    // A window nobody manages keeps its own state, as a client does before mapping.
    read_longs(w, a.wmState, XA_ATOM, &state);
    for (Atom atom : {a1, a2}) {
        if (atom == 0) continue;
        // Removing first keeps an atom from being listed twice: adding V and H to {A, V} gives {A,
        // V, H}. An atom of 0 is skipped, so a caller can change a single state.
        state.erase(std::remove(state.begin(), state.end(), atom), state.end());
        if (add) state.push_back(atom);
    }
    // Xlib takes 32-bit items as an array of long, whatever the size of long.
    std::vector<long> items(state.begin(), state.end());
    XChangeProperty(current.display, w, a.wmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(items.data()), static_cast<int>(items.size()));
    XFlush(current.display);
}
