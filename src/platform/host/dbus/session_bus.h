// The user's session bus through sd-bus: one connection per command, method
// calls with a bounded wait, and the owner of a well-known name.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/host/dbus/sd_bus_library.h"

// How long one call to a desktop may take before it counts as not answered.
constexpr uint64_t kSessionBusTimeoutUs = 2'000'000;

// The connection, closed when it goes out of scope; null when not open.
struct SessionBus {
    sd_bus* bus = nullptr;
    SessionBus() = default;
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;
    ~SessionBus();
};

// A message, freed when it goes out of scope.
struct BusMessage {
    sd_bus_message* m = nullptr;
    BusMessage() = default;
    BusMessage(const BusMessage&) = delete;
    BusMessage& operator=(const BusMessage&) = delete;
    ~BusMessage() {
        if (m != nullptr) libsystemd().sd_bus_message_unref(m);
    }
};

// Opens the bus of $DBUS_SESSION_BUS_ADDRESS (closing one already open);
// false when there is none, or no libsystemd to reach it with.
bool session_bus_open(SessionBus* out);
void session_bus_close(SessionBus* bus);
// Keeps the connection of a desktop that was not there for the next one
// tried on the same bus, whose session_bus_open takes it: probing KWin
// before GNOME Shell connects once. `bus` is closed.
void session_bus_spare(SessionBus* bus);

// The unique name that owns `name` now; "" when nobody does.
std::string session_bus_owner(sd_bus* bus, const char* name);
// The pid of the process that owns `name` now; 0 when unknown.
pid_t session_bus_owner_pid(sd_bus* bus, const char* name);

// Sends `call` and waits for its reply. 0 or more, or the negative errno
// with the D-Bus error name in `errorName` (when not null).
int session_bus_call(sd_bus* bus, sd_bus_message* call, sd_bus_message** reply,
                     std::string* errorName);

// Calls `method` of `destination` at `path`, with `args` of the D-Bus
// signature `types` (none when null); as session_bus_call.
template <typename... Args>
int session_bus_method(sd_bus* bus, const char* destination, const char* path,
                       const char* interface, const char* method, sd_bus_message** reply,
                       std::string* errorName, const char* types, Args... args) {
    BusMessage m;
    int r = libsystemd().sd_bus_message_new_method_call(bus, &m.m, destination, path, interface,
                                                        method);
    if (r >= 0 && types != nullptr) r = libsystemd().sd_bus_message_append(m.m, types, args...);
    if (r < 0) return r;
    return session_bus_call(bus, m.m, reply, errorName);
}
