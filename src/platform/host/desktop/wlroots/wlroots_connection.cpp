// The foreign-toplevel client: binding the globals, and the events of the
// manager and of every toplevel, applied on each "done" as the protocol asks.
#include "platform/host/desktop/wlroots/wlroots_connection.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

#include "platform/host/desktop/wlroots/wayland_library.h"
#include "wlr-foreign-toplevel-client.h"

namespace taskherd::wlroots {

namespace {

// Keeps one connection to the compositor in a single file-wide State and updates it from listener
// callbacks. wlroots_open connects and makes up to three roundtrips, in which on_global binds the
// manager, seat and output, on_toplevel adds windows, and the handle's own events fill them. Later
// events reach the same handlers through wlroots_sync. Title, app id and state gather in pending
// fields until on_done publishes them. wlroots_close destroys the bound objects and resets the
// State, so that a later open starts afresh.
struct State {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager = nullptr;
    wl_seat* seat = nullptr;
    wl_output* output = nullptr;
    int width = 0, height = 0;
    // Held by unique_ptr so that a Toplevel keeps its address when the vector grows: the listeners
    // and the callers of wlroots_toplevels hold that address. Closed entries stay in the list
    // until wlroots_close.
    std::vector<std::unique_ptr<Toplevel>> toplevels;
};

State state;

Toplevel* toplevel_of(void* data) { return static_cast<Toplevel*>(data); }

void on_title(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
    toplevel_of(data)->pendingTitle = title;
}

void on_app_id(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
    toplevel_of(data)->pendingAppId = appId;
}

void on_output_enter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void on_output_leave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}

void on_state(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* values) {
    Toplevel* t = toplevel_of(data);
    // Each event carries the whole set of states, so the former set is replaced, not added to; an
    // empty array means that none holds.
    t->pendingState.clear();
    // The array's size counts bytes: 8 bytes give two values, read at offsets 0 and 4, and a
    // trailing partial value is left out.
    for (std::size_t i = 0; i + sizeof(uint32_t) <= values->size; i += sizeof(uint32_t)) {
        uint32_t v = 0;
        std::memcpy(&v, static_cast<char*>(values->data) + i, sizeof v);
        t->pendingState.push_back(v);
    }
    // Tells an empty set that did arrive from no state event at all; on_done needs the difference.
    t->statePending = true;
}

// Title and app id are copied on each "done", since their pending fields keep the last text
// received. The flags are computed anew only when a state event came before it; otherwise they
// stay as they were.
void on_done(void* data, zwlr_foreign_toplevel_handle_v1*) {
    Toplevel* t = toplevel_of(data);
    t->title = t->pendingTitle;
    t->appId = t->pendingAppId;
    if (!t->statePending) return;
    auto holds = [t](unsigned s) {
        return std::find(t->pendingState.begin(), t->pendingState.end(), s) !=
               t->pendingState.end();
    };
    t->maximized = holds(ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MAXIMIZED);
    t->minimized = holds(ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED);
    t->activated = holds(ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED);
    t->fullscreen = holds(ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_FULLSCREEN);
    t->statePending = false;
}

// Takes effect at once, without a "done". The entry is only marked, because callers may still hold
// its pointer and its handle is destroyed in wlroots_close.
void on_closed(void* data, zwlr_foreign_toplevel_handle_v1*) { toplevel_of(data)->closed = true; }

void on_parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

// Filled by position, so the order must be that of the events in the protocol.
const zwlr_foreign_toplevel_handle_v1_listener kToplevelListener = {
    on_title, on_app_id, on_output_enter, on_output_leave, on_state, on_done, on_closed, on_parent,
};

void on_toplevel(void*, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* h) {
    auto t = std::make_unique<Toplevel>();
    t->handle = h;
    // Set within the event that introduces the handle, before events of its own are dispatched.
    // The pointer stays valid after the move below, which passes on ownership and leaves the
    // object in place.
    wayland_add_listener(h, &kToplevelListener, t.get());
    state.toplevels.push_back(std::move(t));
}

void on_finished(void*, zwlr_foreign_toplevel_manager_v1*) {}

const zwlr_foreign_toplevel_manager_v1_listener kManagerListener = {on_toplevel, on_finished};

void on_geometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                 const char*, int32_t) {}

void on_mode(void*, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    // An output may list several modes; only the one flagged as current gives the size.
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    state.width = width;
    state.height = height;
}

void on_output_done(void*, wl_output*) {}
void on_scale(void*, wl_output*, int32_t) {}

// Bound at version 2: the name and description events of version 4 never come.
const wl_output_listener kOutputListener = {.geometry = on_geometry,
                                            .mode = on_mode,
                                            .done = on_output_done,
                                            .scale = on_scale,
                                            .name = nullptr,
                                            .description = nullptr};

// Takes the first global of each kind and ignores later ones. The version is the lower of what the
// compositor offers and what the listeners here handle: a manager offered at 4 is bound at 3, one
// offered at 1 stays at 1, as binding above the offer is a protocol error.
void on_global(void*, wl_registry* registry, uint32_t name, const char* interface,
               uint32_t version) {
    std::string_view i(interface);
    if (i == zwlr_foreign_toplevel_manager_v1_interface.name && state.manager == nullptr) {
        auto* m = wayland_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface,
                               std::min<uint32_t>(version, 3));
        state.manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(m);
        wayland_add_listener(state.manager, &kManagerListener, nullptr);
    } else if (i == wl_seat_interface.name && state.seat == nullptr) {
        state.seat = static_cast<wl_seat*>(wayland_bind(registry, name, &wl_seat_interface, 1));
    } else if (i == wl_output_interface.name && state.output == nullptr) {
        auto* o =
            wayland_bind(registry, name, &wl_output_interface, std::min<uint32_t>(version, 2));
        state.output = static_cast<wl_output*>(o);
        wayland_add_listener(state.output, &kOutputListener, nullptr);
    }
}

void on_global_remove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {on_global, on_global_remove};

}  // namespace

bool wlroots_open() {
    if (state.display != nullptr) return true;
    if (!wayland_library_open()) return false;
    const WaylandLibrary& wl = libwayland();
    state.display = wl.wl_display_connect(nullptr);
    // The display stays null here, so a later call tries again.
    if (state.display == nullptr) return false;
    state.registry = wayland_get_registry(state.display);
    wayland_add_listener(state.registry, &kRegistryListener, nullptr);
    // The globals, then the toplevels the manager announces, then their state.
    bool ok = wl.wl_display_roundtrip(state.display) >= 0 && state.manager != nullptr &&
              wl.wl_display_roundtrip(state.display) >= 0 &&
              wl.wl_display_roundtrip(state.display) >= 0;
    // Undoes the partial connection; with display left set, the next call would return true
    // without a manager.
    if (!ok) wlroots_close();
    return ok;
}

// Objects go before the display they belong to. Pointers handed out by wlroots_toplevels and
// wlroots_seat are invalid afterwards.
void wlroots_close() {
    if (state.display == nullptr) return;
    for (auto& t : state.toplevels) {
        wayland_destroy_request(t->handle, ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_DESTROY);
    }
    if (state.manager != nullptr) wayland_destroy(state.manager);
    if (state.seat != nullptr) wayland_destroy(state.seat);
    if (state.output != nullptr) wayland_destroy(state.output);
    wayland_destroy(state.registry);
    libwayland().wl_display_disconnect(state.display);
    // Frees the Toplevels, which is why their handles, whose listeners point at them, are
    // destroyed first.
    state = State{};
}

bool wlroots_sync() {
    return state.display != nullptr && libwayland().wl_display_roundtrip(state.display) >= 0;
}

// The pointers stay owned by the State and may be kept across wlroots_sync, where their fields
// change and `closed` may become true.
std::vector<Toplevel*> wlroots_toplevels() {
    std::vector<Toplevel*> out;
    for (auto& t : state.toplevels) {
        if (!t->closed) out.push_back(t.get());
    }
    return out;
}

wl_seat* wlroots_seat() { return state.seat; }

bool wlroots_output_size(int* width, int* height) {
    // Both start at 0, so this holds until a current mode arrived; the caller's variables are then
    // left untouched.
    if (state.width <= 0 || state.height <= 0) return false;
    *width = state.width;
    *height = state.height;
    return true;
}

void wlroots_flush() {
    if (state.display != nullptr) libwayland().wl_display_flush(state.display);
}

}  // namespace taskherd::wlroots
