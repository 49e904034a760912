// Which desktop this process talks to: the one TASKHERD_DESKTOP names, else
// the first of the probe order that connects, Wayland desktops before X11.
#include <cstdlib>
#include <string_view>

#include "platform/host/host_desktop_choice.h"
#include "platform/host/host_desktop_notice.h"
#include "platform/host/host_library.h"

namespace {

struct Candidate {
    const DesktopInterface* desktop;
    bool wayland;  // probed only under WAYLAND_DISPLAY
};

// The probe order: each Wayland desktop's own interface first (sway, then
// KWin and GNOME Shell, which join here), the generic wlroots protocol after
// them, and X11 last. A desktop family joins by an entry of its own.
const Candidate kProbeOrder[] = {
    {&sway_desktop, true},
    {&kwin_desktop, true},
    {&gnome_desktop, true},
    {&wlroots_desktop, true},
    {&x11_desktop, false},
};

const DesktopInterface* current = nullptr;
bool onlyX = false;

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
        if (!c.desktop->connect()) continue;
        // Xwayland shows the X programs of a Wayland session and no other.
        onlyX = wayland && !c.wayland;
        return c.desktop;
    }
    return nullptr;
}

}  // namespace

const DesktopInterface* desktop_current() { return current; }

bool desktop_shows_only_x() { return current != nullptr && onlyX; }

bool desktop_connect() {
    if (current != nullptr) return true;
    const char* chosen = std::getenv("TASKHERD_DESKTOP");
    current = chosen != nullptr && *chosen != '\0' ? connect_named(chosen) : connect_first();
    // A desktop that could not be tried for want of its library says so.
    if (current == nullptr) library_report_failures();
    return current != nullptr;
}

void desktop_disconnect() {
    if (current == nullptr) return;
    current->disconnect();
    current = nullptr;
    onlyX = false;
    desktop_notices_reset();
}
