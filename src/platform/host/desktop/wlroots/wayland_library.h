// libwayland-client, opened when the wlroots desktop is tried: the functions
// this client calls as a table of pointers, and the requests it sends written
// on them. The interfaces of the core protocol are our own copies (the
// taskherd_wayland_protocols tables), so that nothing refers to the library's
// data.
#pragma once

#include <wayland-client-core.h>

#include <cstdint>

struct wl_registry;

namespace taskherd::wlroots {

struct WaylandLibrary {
    decltype(&::wl_display_connect) wl_display_connect;
    decltype(&::wl_display_disconnect) wl_display_disconnect;
    decltype(&::wl_display_roundtrip) wl_display_roundtrip;
    decltype(&::wl_display_flush) wl_display_flush;
    decltype(&::wl_proxy_marshal_array_flags) wl_proxy_marshal_array_flags;
    decltype(&::wl_proxy_add_listener) wl_proxy_add_listener;
    decltype(&::wl_proxy_get_version) wl_proxy_get_version;
    decltype(&::wl_proxy_destroy) wl_proxy_destroy;
};

// Opens the library on the first call; false, then and later, when it is
// missing.
bool wayland_library_open();

// The table; filled only after wayland_library_open succeeded, which every
// holder of a display did.
const WaylandLibrary& libwayland();

// The display's registry.
wl_registry* wayland_get_registry(wl_display* display);
// Binds the global `name` of the registry as `interface` at `version`.
void* wayland_bind(wl_registry* registry, uint32_t name, const wl_interface* interface,
                   uint32_t version);
// Sets the listener of an object (its events' handlers, in their order).
void wayland_add_listener(void* object, const void* listener, void* data);
// Sends request `opcode` of `object`, with one object argument or none.
void wayland_request(void* object, uint32_t opcode, void* argument = nullptr);
// Sends the destructor request `opcode` and forgets the object.
void wayland_destroy_request(void* object, uint32_t opcode);
// Forgets the object without a request (for interfaces without a destructor).
void wayland_destroy(void* object);

}  // namespace taskherd::wlroots
