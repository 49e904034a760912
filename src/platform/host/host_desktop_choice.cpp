// Which desktop this process talks to: the one TASKHERD_DESKTOP names, else
// the first of the probe order that connects, Wayland desktops before X11.
#include <cstdlib>
#include <string_view>

#include "platform/host/host_desktop_choice.h"

namespace {

struct Candidate {
    const DesktopInterface* desktop;
    bool wayland;  // probed only under WAYLAND_DISPLAY
};

// The probe order. A desktop family joins by an entry of its own here.
const Candidate kProbeOrder[] = {
    {&x11_desktop, false},
};

const DesktopInterface* current = nullptr;

bool set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

const DesktopInterface* connect_named(std::string_view name) {
    for (const Candidate& c : kProbeOrder) {
        if (name == c.desktop->name) return c.desktop->connect() ? c.desktop : nullptr;
    }
    return nullptr;
}

const DesktopInterface* connect_first() {
    bool wayland = set("WAYLAND_DISPLAY");
    for (const Candidate& c : kProbeOrder) {
        if (c.wayland && !wayland) continue;
        if (c.desktop->connect()) return c.desktop;
    }
    return nullptr;
}

}  // namespace

const DesktopInterface* desktop_current() { return current; }

bool desktop_connect() {
    if (current != nullptr) return true;
    const char* chosen = std::getenv("TASKHERD_DESKTOP");
    current = chosen != nullptr && *chosen != '\0' ? connect_named(chosen) : connect_first();
    return current != nullptr;
}

void desktop_disconnect() {
    if (current == nullptr) return;
    current->disconnect();
    current = nullptr;
}
