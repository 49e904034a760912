// libwayland-client, opened only for the wlroots desktop, and the requests of
// its client.
#include "platform/host/desktop/wlroots/wayland_library.h"

#include <wayland-client-protocol.h>

#include "platform/host/desktop/host_library.h"

namespace taskherd::wlroots {

namespace {

WaylandLibrary table;

bool open_table() {
    WaylandLibrary& t = table;
    return library_open(
        "libwayland-client.so.0",
        {LIBRARY_SYMBOL(t, wl_display_connect), LIBRARY_SYMBOL(t, wl_display_disconnect),
         LIBRARY_SYMBOL(t, wl_display_roundtrip), LIBRARY_SYMBOL(t, wl_display_flush),
         LIBRARY_SYMBOL(t, wl_proxy_marshal_array_flags), LIBRARY_SYMBOL(t, wl_proxy_add_listener),
         LIBRARY_SYMBOL(t, wl_proxy_get_version), LIBRARY_SYMBOL(t, wl_proxy_destroy)});
}

wl_proxy* proxy(void* object) { return static_cast<wl_proxy*>(object); }

// Sends a request; `interface` and `version` name the object it creates, if any.
wl_proxy* marshal(void* object, uint32_t opcode, const wl_interface* interface, uint32_t version,
                  uint32_t flags, wl_argument* arguments) {
    return table.wl_proxy_marshal_array_flags(proxy(object), opcode, interface, version, flags,
                                              arguments);
}

}  // namespace

bool wayland_library_open() {
    static const bool opened = open_table();
    return opened;
}

const WaylandLibrary& libwayland() { return table; }

wl_registry* wayland_get_registry(wl_display* display) {
    wl_argument arguments[1] = {};
    wl_proxy* registry = marshal(display, WL_DISPLAY_GET_REGISTRY, &wl_registry_interface,
                                 table.wl_proxy_get_version(proxy(display)), 0, arguments);
    return reinterpret_cast<wl_registry*>(registry);
}

void* wayland_bind(wl_registry* registry, uint32_t name, const wl_interface* interface,
                   uint32_t version) {
    wl_argument arguments[4] = {};
    arguments[0].u = name;
    arguments[1].s = interface->name;
    arguments[2].u = version;
    return marshal(registry, WL_REGISTRY_BIND, interface, version, 0, arguments);
}

void wayland_add_listener(void* object, const void* listener, void* data) {
    table.wl_proxy_add_listener(
        proxy(object), reinterpret_cast<void (**)(void)>(const_cast<void*>(listener)), data);
}

void wayland_request(void* object, uint32_t opcode, void* argument) {
    wl_argument arguments[1] = {};
    arguments[0].o = static_cast<wl_object*>(argument);
    marshal(object, opcode, nullptr, table.wl_proxy_get_version(proxy(object)), 0, arguments);
}

void wayland_destroy_request(void* object, uint32_t opcode) {
    wl_argument arguments[1] = {};
    marshal(object, opcode, nullptr, table.wl_proxy_get_version(proxy(object)),
            WL_MARSHAL_FLAG_DESTROY, arguments);
}

void wayland_destroy(void* object) { table.wl_proxy_destroy(proxy(object)); }

}  // namespace taskherd::wlroots
