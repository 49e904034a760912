// The session-bus connection of the D-Bus desktops (KWin, GNOME Shell).
#include "platform/host/desktop/dbus/session_bus.h"

#include "platform/host/host_environment.h"

namespace taskherd::dbus {

namespace {

// The spare connection and the bus it reaches, as the environment names it.
// A plain pointer: a spare left at exit needs no closing.
sd_bus* spare = nullptr;
// Means something only while spare is set; taking the spare leaves the old text here.
std::string spareBus;

// The null test matters beyond the close itself: without a spare the library may never have been
// opened, and the table's pointers would still be null.
void close_spare() {
    if (spare != nullptr) libsystemd().sd_bus_flush_close_unref(spare);
    spare = nullptr;
}

// Both variables count because sd-bus falls back to the bus socket in XDG_RUNTIME_DIR when no
// address is set. The newline keeps the two apart, so that "a" with "bc" differs from "ab" with
// "c".
std::string bus_named_here() {
    return std::string(host_env("DBUS_SESSION_BUS_ADDRESS")) + '\n' + host_env("XDG_RUNTIME_DIR");
}

}  // namespace

SessionBus::~SessionBus() { session_bus_close(this); }

// Clearing the pointer makes a second close, such as the destructor's after an explicit one, do
// nothing.
void session_bus_close(SessionBus* bus) {
    if (bus->bus != nullptr) libsystemd().sd_bus_flush_close_unref(bus->bus);
    bus->bus = nullptr;
}

bool session_bus_open(SessionBus* out) {
    session_bus_close(out);
    if (!sd_bus_library_open()) return false;
    // The spare is reused only if the environment still names the bus it was stored under;
    // otherwise it is closed and a new connection opened.
    if (spare != nullptr && spareBus == bus_named_here()) {
        out->bus = spare;
        spare = nullptr;
        return true;
    }
    close_spare();
    return libsystemd().sd_bus_open_user(&out->bus) >= 0;
}

// Moves ownership into the single spare slot, closing any earlier spare; the emptied SessionBus
// then closes nothing when destroyed.
void session_bus_spare(SessionBus* bus) {
    close_spare();
    spare = bus->bus;
    spareBus = bus_named_here();
    bus->bus = nullptr;
}

std::string session_bus_owner(sd_bus* bus, const char* name) {
    sd_bus_creds* creds = nullptr;
    const char* owner = nullptr;
    std::string out;
    if (libsystemd().sd_bus_get_name_creds(bus, name, SD_BUS_CREDS_UNIQUE_NAME, &creds) >= 0 &&
        libsystemd().sd_bus_creds_get_unique_name(creds, &owner) >= 0 && owner != nullptr) {
        // The name belongs to creds, so it is copied before the unref below.
        out = owner;
    }
    libsystemd().sd_bus_creds_unref(creds);
    return out;
}

pid_t session_bus_owner_pid(sd_bus* bus, const char* name) {
    sd_bus_creds* creds = nullptr;
    pid_t pid = 0;
    if (libsystemd().sd_bus_get_name_creds(bus, name, SD_BUS_CREDS_PID, &creds) < 0 ||
        libsystemd().sd_bus_creds_get_pid(creds, &pid) < 0) {
        pid = 0;
    }
    libsystemd().sd_bus_creds_unref(creds);
    return pid;
}

int session_bus_call(sd_bus* bus, sd_bus_message* call, sd_bus_message** reply,
                     std::string* errorName) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int r = libsystemd().sd_bus_call(bus, call, kSessionBusTimeoutUs, &error, reply);
    // Written only on failure, and copied before error is freed, since error owns the name.
    if (r < 0 && errorName != nullptr) *errorName = error.name != nullptr ? error.name : "";
    libsystemd().sd_bus_error_free(&error);
    return r;
}

}  // namespace taskherd::dbus
