// The GNOME Shell desktop: the desktop interface over the D-Bus interface of
// our shell extension (org.taskherd.Windows1), which GNOME needs because the
// shell itself offers other programs nothing.
#include <memory>
#include <string_view>

#include "platform/host/desktop/dbus/session_bus.h"
#include "platform/host/desktop/host_desktop_notice.h"
#include "platform/host/desktop/host_desktop_owner.h"
#include "platform/host/desktop/shell/shell_desktop.h"

namespace taskherd::gnome {

using taskherd::dbus::BusMessage;
using taskherd::dbus::libsystemd;
using taskherd::dbus::session_bus_method;
using taskherd::dbus::session_bus_open;
using taskherd::dbus::session_bus_owner;
using taskherd::dbus::session_bus_owner_pid;
using taskherd::dbus::SessionBus;
using taskherd::shell::shell_desktop_interface;
using taskherd::shell::ShellTransport;

namespace {

constexpr const char* kShell = "org.gnome.Shell";
constexpr const char* kPath = "/org/taskherd/Windows1";
constexpr const char* kInterface = "org.taskherd.Windows1";
// The extension's directory under share/gnome-shell/extensions.
constexpr const char* kExtensionUuid = "taskherd-windows@taskherd";

std::unique_ptr<SessionBus> bus;

// Calls `method` of the extension with `args` of the D-Bus signature `types`
// (none when null); the reply in `reply`, the D-Bus error name in `errorName`.
template <typename... Args>
int call(const char* method, sd_bus_message** reply, std::string* errorName, const char* types,
         Args... args) {
    if (bus == nullptr) return -1;
    return session_bus_method(bus->bus, kShell, kPath, kInterface, method, reply, errorName, types,
                              args...);
}

// The extension's List; `errorName` (may be null) names a failed call.
bool list_json(std::string* json, std::string* errorName) {
    BusMessage reply;
    const char* text = nullptr;
    if (call("List", &reply.m, errorName, nullptr) < 0 ||
        libsystemd().sd_bus_message_read(reply.m, "s", &text) < 0) {
        return false;
    }
    *json = text;
    return true;
}

bool gnome_list_json(std::string* json) { return list_json(json, nullptr); }

// Asks for one action on the window `id`: what the extension found.
template <typename... Args>
int act(const char* method, const std::string& id, const char* types, Args... args) {
    BusMessage reply;
    int found = 0;
    if (call(method, &reply.m, nullptr, types, id.c_str(), args...) < 0 ||
        libsystemd().sd_bus_message_read(reply.m, "b", &found) < 0) {
        return DESKTOP_NOT_TAKEN;
    }
    return found ? DESKTOP_DONE : DESKTOP_NO_WINDOW;
}

// An extension loaded before taskherd was updated, until the next login,
// knows only the single steps: it answers the calls of one whole request so.
constexpr int kOlderExtension = -1;

// Asks for one whole request on the window `id` (Change or Act), which the
// extension answers with its list once it has acted, or with "" when the
// window is gone.
template <typename... Args>
int act_listed(const char* method, const std::string& id, std::string* after, const char* types,
               Args... args) {
    BusMessage reply;
    std::string errorName;
    const char* text = nullptr;
    if (call(method, &reply.m, &errorName, types, id.c_str(), args...) < 0) {
        return errorName == "org.freedesktop.DBus.Error.UnknownMethod" ? kOlderExtension
                                                                       : DESKTOP_NOT_TAKEN;
    }
    if (libsystemd().sd_bus_message_read(reply.m, "s", &text) < 0) return DESKTOP_NOT_TAKEN;
    if (*text == '\0') return DESKTOP_NO_WINDOW;
    *after = text;
    return DESKTOP_DONE;
}

int change_in_steps(const std::string& id, const DesktopRequest& r) {
    unsigned c = r.changes;
    int rc = DESKTOP_DONE;
    auto step = [&](unsigned flags, const char* method) {
        if (rc == DESKTOP_DONE && (c & flags)) rc = act(method, id, "s");
    };
    step(DESKTOP_RESTORE, "Unmaximize");
    step(DESKTOP_RESTORE | DESKTOP_UNMINIMIZE | DESKTOP_MAXIMIZE, "Unminimize");
    step(DESKTOP_MAXIMIZE, "Maximize");
    if (rc == DESKTOP_DONE && (c & (DESKTOP_MOVE | DESKTOP_SIZE))) {
        rc = act("MoveResize", id, "siiii", static_cast<int32_t>(r.left),
                 static_cast<int32_t>(r.top), static_cast<int32_t>(r.width),
                 static_cast<int32_t>(r.height));
    }
    step(DESKTOP_RAISE, "Raise");
    step(DESKTOP_LOWER, "Lower");
    step(DESKTOP_MINIMIZE, "Minimize");
    return rc;
}

int gnome_change_window(const std::string& id, const DesktopRequest& r, std::string* after) {
    int rc = act_listed("Change", id, after, "suiiii", static_cast<uint32_t>(r.changes),
                        static_cast<int32_t>(r.left), static_cast<int32_t>(r.top),
                        static_cast<int32_t>(r.width), static_cast<int32_t>(r.height));
    return rc != kOlderExtension ? rc : change_in_steps(id, r);
}

int gnome_activate_window(const std::string& id, std::string* after) {
    int rc = act_listed("Act", id, after, "ssi", "activate", int32_t{0});
    return rc != kOlderExtension ? rc : act("Activate", id, "s");
}

int gnome_close_window(const std::string& id) { return act("Close", id, "s"); }

int gnome_set_state_window(const std::string& id, ULONG what, LONG value, std::string* after) {
    const char* action = what == WST_WORKSPACE    ? "workspace"
                         : what == WST_FULLSCREEN ? "fullscreen"
                                                  : "above";
    int rc = act_listed("Act", id, after, "ssi", action, static_cast<int32_t>(value));
    if (rc != kOlderExtension) return rc;
    if (what == WST_WORKSPACE) return act("MoveToWorkspace", id, "si", static_cast<int32_t>(value));
    return act(what == WST_FULLSCREEN ? "SetFullscreen" : "SetAbove", id, "sb",
               static_cast<int>(value != 0));
}

// GNOME keeps its task-bar flag to the window's own hints.
const ShellTransport kTransport = {
    gnome_list_json, gnome_change_window,   gnome_activate_window, gnome_close_window,
    nullptr,         gnome_set_state_window};

bool unknown_to_shell(const std::string& errorName) {
    return errorName == "org.freedesktop.DBus.Error.UnknownMethod" ||
           errorName == "org.freedesktop.DBus.Error.UnknownObject" ||
           errorName == "org.freedesktop.DBus.Error.UnknownInterface";
}

void gnome_disconnect() { bus.reset(); }

// The state GNOME Shell reports for our extension (GetExtensionInfo's
// "state": 1 enabled, 2 disabled, 3 error, 4 out of date, 6 initialized);
// 0 when the running shell does not know it.
int extension_state() {
    BusMessage reply;
    if (session_bus_method(bus->bus, kShell, "/org/gnome/Shell", "org.gnome.Shell.Extensions",
                           "GetExtensionInfo", &reply.m, nullptr, "s", kExtensionUuid) < 0 ||
        libsystemd().sd_bus_message_enter_container(reply.m, 'a', "{sv}") < 0) {
        return 0;
    }
    double state = 0;
    while (libsystemd().sd_bus_message_enter_container(reply.m, 'e', "sv") > 0) {
        const char* key = nullptr;
        if (libsystemd().sd_bus_message_read(reply.m, "s", &key) < 0) return 0;
        if (std::string_view(key) == "state") {
            if (libsystemd().sd_bus_message_read(reply.m, "v", "d", &state) < 0) return 0;
        } else if (libsystemd().sd_bus_message_skip(reply.m, "v") < 0) {
            return 0;
        }
        if (libsystemd().sd_bus_message_exit_container(reply.m) < 0) return 0;
    }
    return static_cast<int>(state);
}

// What to do when the shell answers but our extension does not, in the
// order that works: a shell sees an extension installed after its start
// only from the next login on; one it knows but has not enabled is
// enabled at once; one it refused is named with its state.
void extension_notice() {
    switch (extension_state()) {
        case 2:
        case 6: desktop_notice(MSG_GNOME_EXTENSION_DISABLED, kExtensionUuid); break;
        case 3: desktop_notice(MSG_GNOME_EXTENSION_ERROR, kExtensionUuid); break;
        case 4: desktop_notice(MSG_GNOME_EXTENSION_OUT_OF_DATE, kExtensionUuid); break;
        default: desktop_notice(MSG_GNOME_EXTENSION_NOT_LOADED, kExtensionUuid); break;
    }
}

// GNOME Shell without our extension shows us nothing: say what to do.
bool gnome_connect() {
    bus = std::make_unique<SessionBus>();
    if (!session_bus_open(bus.get()) || session_bus_owner(bus->bus, kShell).empty()) {
        gnome_disconnect();
        return false;
    }
    std::string json, errorName;
    if (!list_json(&json, &errorName)) {
        if (unknown_to_shell(errorName)) extension_notice();
        gnome_disconnect();
        return false;
    }
    // The command's first look at the windows takes this list.
    shell_list_read(kTransport, json);
    return true;
}

}  // namespace

pid_t compositor_pid() { return bus != nullptr ? session_bus_owner_pid(bus->bus, kShell) : 0; }

const DesktopInterface desktop_interface =
    shell_desktop_interface<kTransport>("gnome", gnome_connect, gnome_disconnect);

}  // namespace taskherd::gnome
