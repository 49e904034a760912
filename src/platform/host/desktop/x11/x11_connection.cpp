// The X connection of the desktop half: opening, atoms, error recording,
// property reads, client messages and server timestamps.
#include "platform/host/desktop/x11/x11_connection.h"

#include "platform/host/desktop/host_desktop_wait.h"

#include <xcb/res.h>
#include <xcb/xcb_icccm.h>

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace taskherd::x11 {

namespace {

// Keeps the one X connection and what is learned through it. desktop_open fills `current`; before
// that desktop() gives null, and the reads and sends use the connection unchecked, so it must be
// open first. A property read is split into ask_property, which queues the request, and a take
// function, which fetches the reply, so that several reads can share a round trip. Events pass
// through note_event, which sorts them into the first error code, the stamp's time and the
// counters that the waits compare. An error code stays recorded until a take function for errors
// fetches and clears it.
Desktop current;
// What the window manager announces, read again at most every so often: a
// command asks for it many times per window, the manager changes it rarely.
struct Announcement {
    std::chrono::steady_clock::time_point readAt{};
    bool read = false, running = false;
    // Left empty when no manager runs, whatever the root window still lists.
    std::vector<unsigned long> supported;
};
// Shared by wm_running and wm_supports; desktop_close resets it, as it describes one server's
// manager.
Announcement announced;
// A manager that starts 200 ms after a read may go unnoticed for the other 300 ms.
constexpr auto kAnnouncementAge = std::chrono::milliseconds(500);

bool isOpen = false;
int firstError = 0;
// What came in besides errors: how many events, and when a window's
// geometry last changed.
unsigned long eventsSeen = 0, eventsAwaited = 0;
unsigned int newestEventSequence = 0;  // the number of our last request the server had read
// A server time asked for on our stamp window, and the one its event brought.
bool stampAsked = false, stampCame = false;
Time stampTime = XCB_CURRENT_TIME;
// Stays at the clock's epoch until the first configure event.
std::chrono::steady_clock::time_point configuredAt{};

// Keeps the first code since the last take and drops the later ones: after 3 and then 8 the caller
// gets 3.
void record_error(int code) {
    if (firstError == 0) firstError = code;
}

// Every atom asked for at once: one round trip.
DesktopAtoms intern_atoms(xcb_connection_t* c) {
    // The order must match the members of DesktopAtoms, since the return below fills them by
    // position. A new name goes at the end, with its member and one more a[] entry.
    const char* names[] = {"_NET_CLIENT_LIST",
                           "_NET_SUPPORTED",
                           "_NET_SUPPORTING_WM_CHECK",
                           "_NET_ACTIVE_WINDOW",
                           "_NET_WM_NAME",
                           "_NET_WM_PID",
                           "_NET_WM_STATE",
                           "_NET_WM_STATE_HIDDEN",
                           "_NET_WM_STATE_SKIP_TASKBAR",
                           "_NET_WM_STATE_MAXIMIZED_VERT",
                           "_NET_WM_STATE_MAXIMIZED_HORZ",
                           "_NET_FRAME_EXTENTS",
                           "_NET_MOVERESIZE_WINDOW",
                           "_NET_RESTACK_WINDOW",
                           "_NET_CLOSE_WINDOW",
                           "WM_STATE",
                           "WM_PROTOCOLS",
                           "WM_DELETE_WINDOW",
                           "UTF8_STRING",
                           "_TASKHERD_HIDDEN",
                           "_TASKHERD_STAMP",
                           "_NET_CURRENT_DESKTOP",
                           "_NET_WM_DESKTOP",
                           "_NET_WM_ALLOWED_ACTIONS",
                           "_NET_WM_ACTION_MINIMIZE",
                           "_NET_WM_ACTION_MAXIMIZE_HORZ",
                           "_NET_WM_ACTION_MAXIMIZE_VERT",
                           "_NET_WM_ACTION_MOVE",
                           "_GTK_FRAME_EXTENTS",
                           "_NET_WM_WINDOW_TYPE",
                           "_NET_WM_WINDOW_TYPE_DESKTOP",
                           "_NET_WM_WINDOW_TYPE_DOCK",
                           "_NET_WM_STATE_ABOVE",
                           "_NET_WM_STATE_BELOW",
                           "_NET_WM_STRUT",
                           "_NET_WORKAREA",
                           "WM_CHANGE_STATE",
                           "COMPOUND_TEXT",
                           "_NET_NUMBER_OF_DESKTOPS",
                           "_NET_WM_STATE_FULLSCREEN"};
    constexpr int n = std::size(names);
    xcb_intern_atom_cookie_t cookies[n];
    for (int i = 0; i < n; ++i) {
        // The 0 makes the server create a name it does not know yet, so an atom is there even
        // before another client uses it.
        cookies[i] = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    }
    Atom a[n] = {};
    for (int i = 0; i < n; ++i) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, cookies[i], nullptr);
        // A failed reply leaves the atom 0.
        if (r != nullptr) a[i] = r->atom;
        std::free(r);
    }
    return {a[0],  a[1],  a[2],  a[3],  a[4],  a[5],  a[6],  a[7],  a[8],  a[9],
            a[10], a[11], a[12], a[13], a[14], a[15], a[16], a[17], a[18], a[19],
            a[20], a[21], a[22], a[23], a[24], a[25], a[26], a[27], a[28], a[29],
            a[30], a[31], a[32], a[33], a[34], a[35], a[36], a[37], a[38], a[39]};
}

// The reply of an asked property when it is there, of the type asked and of
// `format`; null otherwise. The caller frees it.
xcb_get_property_reply_t* take_property(const PropertyAsk& ask, uint8_t format) {
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* r = xcb_get_property_reply(current.connection, ask.cookie, &error);
    // An error on a request with a reply arrives with that reply, not among the events, so it is
    // recorded here; the call also frees it.
    desktop_note_error(error);
    if (r == nullptr) return nullptr;
    bool otherType = ask.type != kAnyType && r->type != ask.type;
    // A property that is not set comes back as a reply with type None, not as an error. When the
    // type differs from the one asked, the server names the actual type and sends no data.
    if (r->type == XCB_NONE || r->format != format || otherType) {
        std::free(r);
        return nullptr;
    }
    return r;
}

// Keeps what an event tells: an error's code, a change of geometry.
void note_event(const xcb_generic_event_t* e) {
    // The top bit marks events sent by another client with SendEvent; without the mask they would
    // match no kind.
    uint8_t kind = e->response_type & 0x7F;
    if (kind == 0) {
        record_error(reinterpret_cast<const xcb_generic_error_t*>(e)->error_code);
        return;
    }
    // Cast before the kind is known, but `window` is read only after the kind matched.
    auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
    // The stamp's own event is not counted, so that asking for the time does not look like news to
    // desktop_await_event.
    if (kind == XCB_PROPERTY_NOTIFY && p->window == current.stampWindow) {
        stampTime = p->time;
        stampCame = true;
        return;
    }
    ++eventsSeen;
    newestEventSequence = std::max(newestEventSequence, e->full_sequence);
    if (kind == XCB_CONFIGURE_NOTIFY) configuredAt = std::chrono::steady_clock::now();
}

// Takes the events that came in.
void drain_events() {
    // Does not block; each event is allocated by xcb and freed here.
    while (xcb_generic_event_t* e = xcb_poll_for_event(current.connection)) {
        note_event(e);
        std::free(e);
    }
}

}  // namespace

Desktop* desktop() { return isOpen ? &current : nullptr; }

// Connects to the default display; the connection is published through isOpen only after the atoms
// are in. A failure leaves isOpen false, and a later call tries again.
bool desktop_open() {
    if (isOpen) return true;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even on failure, and that one has to be disconnected too.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Steps to the screen the display name asks for: for ":0.1" screenNumber is 1, so one step.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(c);
        return false;
    }
    current.connection = c;
    current.screen = screens.data;
    current.root = screens.data->root;
    // An input-only window that is never mapped; it exists so that changes to its property bring
    // events with the server's time.
    current.stampWindow = xcb_generate_id(c);
    uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, current.stampWindow, current.root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    // The extension's number comes back with the atoms.
    xcb_prefetch_extension_data(c, &xcb_res_id);
    current.atoms = intern_atoms(c);
    isOpen = true;
    return true;
}

void desktop_close() {
    if (!isOpen) return;
    // With stampAsked left set, server_time on a new connection would wait for an event that was
    // asked for on the old one.
    stampAsked = stampCame = false;
    announced = Announcement{};
    xcb_destroy_window(current.connection, current.stampWindow);
    xcb_flush(current.connection);
    xcb_disconnect(current.connection);
    current = Desktop{};
    isOpen = false;
}

// Requests without a reply report errors as events. The server answers in order, so after this
// round trip the errors of everything sent before are in. The cost is one round trip per call.
int desktop_take_x_error() {
    if (isOpen) {
        // A request with a reply: every request before it has been answered.
        std::free(xcb_get_input_focus_reply(current.connection,
                                            xcb_get_input_focus(current.connection), nullptr));
        drain_events();
    }
    return desktop_take_reply_error();
}

// Makes no round trip. It is complete only when a reply was read after the requests in question.
int desktop_take_answered_errors() {
    drain_events();
    return desktop_take_reply_error();
}

int desktop_take_reply_error() {
    int e = firstError;
    firstError = 0;
    return e;
}

// Takes ownership of the error and frees it; null is accepted.
void desktop_note_error(xcb_generic_error_t* error) {
    if (error == nullptr) return;
    record_error(error->error_code);
    std::free(error);
}

void desktop_flush() { xcb_flush(current.connection); }

// Must come before the action whose effect is awaited, or its events are missed. Each mask
// replaces the one this client had set on that window, so an event needed elsewhere has to be
// added here as well.
void watch_window(Window w) {
    xcb_connection_t* c = current.connection;
    uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
    // The root tells of the manager's properties and of every frame's
    // moves and restacking.
    uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, current.root, XCB_CW_EVENT_MASK, &rootMask);
    xcb_flush(c);
}

// Tells whether events were counted since the last call, including those that another function
// drained meanwhile: with 5 seen and 3 awaited it returns true at once.
bool desktop_await_event(std::chrono::microseconds timeout) {
    // Needed before the poll: events that xcb already read from the socket no longer make the
    // descriptor readable.
    drain_events();
    if (eventsSeen == eventsAwaited) {
        pollfd p{xcb_get_file_descriptor(current.connection), POLLIN, 0};
        auto us = std::max<long long>(0, timeout.count());
        // 1,500,000 microseconds become 1 s and 500,000,000 ns; a negative timeout becomes 0, and
        // the poll returns at once.
        timespec t{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
        if (ppoll(&p, 1, &t, nullptr) > 0) drain_events();
    }
    bool came = eventsSeen != eventsAwaited;
    eventsAwaited = eventsSeen;
    return came;
}

// An event carries the number of the last request the server had handled. With the newest at 120,
// request 118 gives true and 125 false. The test of eventsSeen keeps the initial 0 from counting
// as an event.
bool event_since(unsigned int sequence) {
    drain_events();
    return eventsSeen != 0 && newestEventSequence >= sequence;
}

std::chrono::steady_clock::time_point last_configure() { return configuredAt; }

// Waits on events between the checks instead of sleeping, so `applied` can be tried again as soon
// as something arrives.
bool x11_wait_for(const std::function<bool()>& applied, int ms) {
    return wait_for(applied, ms, [](std::chrono::microseconds step) { desktop_await_event(step); });
}

// Only queues the request. Each ask needs one take, as xcb keeps the reply until it is fetched.
// `max` counts units of 4 bytes.
PropertyAsk ask_property(Window w, Atom property, Atom type, uint32_t max) {
    return {xcb_get_property(current.connection, 0, w, property, type, 0, max), type};
}

bool take_longs(const PropertyAsk& ask, std::vector<unsigned long>* out) {
    out->clear();
    xcb_get_property_reply_t* r = take_property(ask, 32);
    if (r == nullptr) return false;
    auto* items = static_cast<const uint32_t*>(xcb_get_property_value(r));
    // The length is in bytes and xcb packs these items in 4 bytes each, so 8 bytes give two items,
    // widened to unsigned long. A property that is set but empty gives true and an empty list.
    out->assign(items, items + xcb_get_property_value_length(r) / 4);
    std::free(r);
    return true;
}

bool take_first_long(const PropertyAsk& ask, unsigned long* out) {
    std::vector<unsigned long> items;
    if (!take_longs(ask, &items) || items.empty()) return false;
    *out = items[0];
    return true;
}

// On failure the text is empty and `type` is not written. On success `type` is the property's
// actual type, from which the caller can tell the encoding.
bool take_bytes(const PropertyAsk& ask, std::string* out, Atom* type) {
    out->clear();
    xcb_get_property_reply_t* r = take_property(ask, 8);
    if (r == nullptr) return false;
    *type = r->type;
    // The value has no terminating zero, so its length is passed.
    out->assign(static_cast<const char*>(xcb_get_property_value(r)),
                static_cast<std::size_t>(xcb_get_property_value_length(r)));
    std::free(r);
    return true;
}

bool take_has_atom(const PropertyAsk& ask, Atom value) {
    std::vector<unsigned long> atoms;
    // The result can be ignored: take_longs clears the list first, so a missing property holds no
    // atom.
    take_longs(ask, &atoms);
    return std::find(atoms.begin(), atoms.end(), value) != atoms.end();
}

bool read_longs(Window w, Atom property, Atom type, std::vector<unsigned long>* out, uint32_t max) {
    return take_longs(ask_property(w, property, type, max), out);
}

bool read_bytes(Window w, Atom property, std::string* out, Atom* type) {
    // 1024 units are 4096 bytes; a longer text is cut there, possibly within a character.
    return take_bytes(ask_property(w, property, kAnyType, 1024), out, type);
}

bool has_atom(Window w, Atom property, Atom value) {
    return take_has_atom(ask_property(w, property, XCB_ATOM_ATOM, 4096), value);
}

namespace {

// Returns the cached answer while it is younger than kAnnouncementAge, else reads a new one. The
// reference points at the shared cache, which the next refresh overwrites.
const Announcement& announcement() {
    auto now = std::chrono::steady_clock::now();
    if (announced.read && now - announced.readAt < kAnnouncementAge) return announced;
    Announcement fresh;
    fresh.read = true;
    fresh.readAt = now;
    Atom a = current.atoms.supportingWmCheck;
    // The list is asked for with the check: it is dropped when no manager runs.
    PropertyAsk check = ask_property(current.root, a, XCB_ATOM_WINDOW, 1);
    PropertyAsk supported =
        ask_property(current.root, current.atoms.supported, XCB_ATOM_ATOM, 4096);
    std::vector<unsigned long> found, self;
    // A manager that died can leave its property on the root. It counts as running only if the
    // window named there carries the same property naming itself: a root value of 0x400001 needs
    // 0x400001 on window 0x400001.
    if (take_longs(check, &found) && !found.empty()) {
        Window w = static_cast<Window>(found[0]);
        fresh.running =
            read_longs(w, a, XCB_ATOM_WINDOW, &self, 1) && !self.empty() && self[0] == w;
    }
    // The window named may be gone, and that error is not the caller's. This clears any code
    // recorded earlier too, so one that matters is taken before asking about the manager.
    desktop_take_reply_error();
    // Fetched even when no manager runs, since the request is already out and its reply would stay
    // queued.
    take_longs(supported, &fresh.supported);
    if (!fresh.running) fresh.supported.clear();
    announced = std::move(fresh);
    return announced;
}

}  // namespace

bool wm_running() { return announcement().running; }

bool wm_supports(Atom atom) {
    const Announcement& a = announcement();
    return a.running &&
           std::find(a.supported.begin(), a.supported.end(), atom) != a.supported.end();
}

// `w` is the window the message is about; the event itself goes to the root, with the masks under
// which a window manager receives such requests.
void send_to_root(Window w, Atom type, long l0, long l1, long l2, long l3, long l4) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.window = w;
    e.type = type;
    e.format = 32;
    long data[] = {l0, l1, l2, l3, l4};
    // Each item keeps its low 32 bits, so -1 is sent as 0xFFFFFFFF.
    for (int i = 0; i < 5; ++i) e.data.data32[i] = static_cast<uint32_t>(data[i]);
    xcb_send_event(current.connection, 0, current.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(current.connection);
}

// Appending zero bytes changes nothing, yet the server answers with a property event that bears
// its time. The request is not flushed, so it can travel with others before server_time collects
// it.
void ask_server_time() {
    xcb_change_property(current.connection, XCB_PROP_MODE_APPEND, current.stampWindow,
                        current.atoms.stamp, XCB_ATOM_STRING, 8, 0, nullptr);
    stampAsked = true;
    stampCame = false;
}

// Uses a stamp already asked for by ask_server_time, else asks now, and blocks until it came.
// Other events met on the way are recorded as usual.
Time server_time() {
    xcb_connection_t* c = current.connection;
    if (!stampAsked) ask_server_time();
    xcb_flush(c);
    drain_events();
    while (!stampCame) {
        xcb_generic_event_t* e = xcb_wait_for_event(c);
        // The connection broke; XCB_CURRENT_TIME stands in for the time.
        if (e == nullptr) return XCB_CURRENT_TIME;
        note_event(e);
        std::free(e);
    }
    // The next one is asked anew.
    stampAsked = false;
    return stampTime;
}

// Both requests go out before either reply is read, so the check takes one round trip. A window
// that vanishes between the two counts as missing.
bool window_exists(Window w, WindowAttributes* attributes) {
    if (w == 0) return false;
    xcb_connection_t* c = current.connection;
    xcb_get_window_attributes_cookie_t ac = xcb_get_window_attributes(c, w);
    xcb_get_geometry_cookie_t gc = xcb_get_geometry(c, w);
    xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, ac, nullptr);
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, gc, nullptr);
    bool ok = a != nullptr && g != nullptr;
    if (ok && attributes != nullptr) {
        *attributes = {a->map_state, a->override_redirect != 0, g->width, g->height};
    }
    std::free(a);
    std::free(g);
    // Drops the errors recorded so far, those of earlier requests included; a caller that needs
    // them takes them before this check.
    desktop_take_answered_errors();
    return ok;
}

WindowChildren::WindowChildren(Window w) {
    xcb_connection_t* c = current.connection;
    xcb_query_tree_reply_t* r = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    ok = r != nullptr;
    // A window that is gone leaves `ok` false and the other members at their defaults.
    if (!ok) return;
    root = r->root;
    parent = r->parent;
    const xcb_window_t* kids = xcb_query_tree_children(r);
    // Copied because the children lie inside the reply, which is freed below.
    items.assign(kids, kids + xcb_query_tree_children_length(r));
    count = static_cast<unsigned int>(items.size());
    std::free(r);
}

// Searches depth first for a window that carries the icccmState property, starting with `w`
// itself, and gives 0 when none does. `depth` counts the levels below `w`: at 1 its children are
// tried, their children are not.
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

// 2000 ms when the running manager announces allowedActions, else 400 ms, which also applies
// without a manager.
int wait_budget_ms() { return wm_supports(current.atoms.allowedActions) ? 2000 : 400; }

// Adds or removes one or two state atoms. For a managed window the manager is asked and may refuse
// or be slow, so a caller that needs the result has to wait for it; otherwise the property is
// written directly.
void change_net_state(Window w, bool add, Atom a1, Atom a2) {
    const DesktopAtoms& a = current.atoms;
    std::vector<unsigned long> state;
    bool managed = read_longs(w, a.icccmState, a.icccmState, &state, 2) && !state.empty() &&
                   state[0] != XCB_ICCCM_WM_STATE_WITHDRAWN;
    if (managed && wm_running()) {
        // The first item is 1 to add and 0 to remove, and the closing 2 names a pager as the
        // source, which is how the window manager hints define this message.
        send_to_root(w, a.wmState, add ? 1 : 0, static_cast<long>(a1), static_cast<long>(a2), 2);
        return;
    }
    // A window nobody manages keeps its own state, as a client does before mapping.
    read_longs(w, a.wmState, XCB_ATOM_ATOM, &state);
    // The read above replaced the list's former content, and left it empty if the window had no
    // such property.
    for (Atom atom : {a1, a2}) {
        if (atom == 0) continue;
        // Removed before it is added, so an atom never stands twice: adding B to {A, B} gives {A,
        // B}. Other atoms are kept.
        state.erase(std::remove(state.begin(), state.end(), atom), state.end());
        if (add) state.push_back(atom);
    }
    // The request expects 4-byte items, while unsigned long may have 8.
    std::vector<uint32_t> items(state.begin(), state.end());
    xcb_change_property(current.connection, XCB_PROP_MODE_REPLACE, w, a.wmState, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(items.size()), items.data());
    xcb_flush(current.connection);
}

}  // namespace taskherd::x11
