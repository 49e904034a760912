// Which desktop this process talks to: the one TASKHERD_DESKTOP names, else
// the first of the probe order that connects, Wayland desktops before X11.
// Under Wayland a desktop counts only when its compositor is the one that
// serves WAYLAND_DISPLAY.
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/host/desktop_families.h"
#include "platform/host/host_desktop_choice.h"
#include "platform/host/host_desktop_notice.h"
#include "platform/host/host_desktop_owner.h"
#include "platform/host/host_library.h"

namespace {

struct Candidate {
    const DesktopInterface* desktop;
    bool wayland;  // probed only under WAYLAND_DISPLAY
    // The process behind the desktop's interface once connected; null when
    // the interface is the display's own connection.
    pid_t (*compositor)();
};

// The probe order: each Wayland desktop's own interface first (sway, then
// KWin and GNOME Shell, which join here), the generic wlroots protocol after
// them, and X11 last. A desktop family joins by an entry of its own, built
// in when the build carries the family (a build may carry none).
const std::initializer_list<Candidate> kProbeOrder = {
#if TASKHERD_DESKTOP_SWAY
    {&sway_desktop, true, sway_compositor_pid},
#endif
#if TASKHERD_DESKTOP_KWIN
    {&kwin_desktop, true, kwin_compositor_pid},
#endif
#if TASKHERD_DESKTOP_GNOME
    {&gnome_desktop, true, gnome_compositor_pid},
#endif
#if TASKHERD_DESKTOP_WLROOTS
    {&wlroots_desktop, true, nullptr},
#endif
#if TASKHERD_DESKTOP_X11
    {&x11_desktop, false, nullptr},
#endif
};

const DesktopInterface* current = nullptr;
bool onlyX = false;
bool swaySockStale = false;  // SWAYSOCK was set, and no sway answered there

const char* env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool set(const char* name) { return *env(name) != '\0'; }

// sway's own interface, which SWAYSOCK names.
bool is_sway(const Candidate& c) { return std::string_view(c.desktop->name) == "sway"; }

}  // namespace

// ---- the compositor that owns the display ---------------------------------

namespace {

// Whether the desktop of `c`, connected, is the one on WAYLAND_DISPLAY. A
// pid that cannot be learnt (another pid namespace) proves nothing either way.
bool serves_display(const Candidate& c) {
    if (!c.wayland || c.compositor == nullptr) return true;
    pid_t own = c.compositor();
    pid_t display = own != 0 ? wayland_display_pid() : 0;
    return own == 0 || display == 0 || own == display;
}

// Acting through another compositor's interface would act on the windows of
// a desktop the user does not see here: one line, and the command ends.
[[noreturn]] void refuse_foreign(const DesktopInterface* desktop, pid_t own) {
    std::string ownPid = std::to_string(own);
    std::string display = std::to_string(wayland_display_pid());
    desktop_notice(MSG_NOT_THE_COMPOSITOR,
                   {desktop->name, ownPid.c_str(), env("WAYLAND_DISPLAY"), display.c_str()});
    std::exit(1);
}

// Disconnects the desktop of `c`, which serves another display, and gives
// the pid behind its interface.
pid_t drop_foreign(const Candidate& c) {
    pid_t own = c.compositor();
    c.desktop->disconnect();
    return own;
}

}  // namespace

// ---- the desktop TASKHERD_DESKTOP names ------------------------------------

namespace {

std::string accepted_names() {
    std::string names;
    for (const Candidate& c : kProbeOrder) {
        if (!names.empty()) names += ", ";
        names += c.desktop->name;
    }
    return names;
}

[[noreturn]] void refuse_unknown_name(const char* value) {
    desktop_notice(MSG_UNKNOWN_DESKTOP, {value, accepted_names().c_str()});
    std::exit(1);
}

const DesktopInterface* connect_named(const char* name) {
    for (const Candidate& c : kProbeOrder) {
        if (std::string_view(name) != c.desktop->name) continue;
        if (!c.desktop->connect()) return nullptr;
        if (!serves_display(c)) refuse_foreign(c.desktop, drop_foreign(c));
        return c.desktop;
    }
    refuse_unknown_name(name);
}

}  // namespace

// ---- the probe order -------------------------------------------------------

namespace {

const DesktopInterface* connect_first() {
    bool wayland = set("WAYLAND_DISPLAY");
    const DesktopInterface* foreign = nullptr;
    pid_t foreignPid = 0;
    for (const Candidate& c : kProbeOrder) {
        if (c.wayland && !wayland) continue;
        // The X desktop beside a foreign compositor's interface may be that
        // compositor's Xwayland: never guess.
        if (!c.wayland && foreign != nullptr) break;
        if (!c.desktop->connect()) {
            if (is_sway(c) && set("SWAYSOCK")) swaySockStale = true;
            continue;
        }
        if (!serves_display(c)) {
            pid_t own = drop_foreign(c);
            // SWAYSOCK names one sway and WAYLAND_DISPLAY another.
            if (is_sway(c)) refuse_foreign(c.desktop, own);
            // A session-wide bus name, of the desktop this one is nested in.
            if (foreign == nullptr) foreign = c.desktop, foreignPid = own;
            continue;
        }
        // Xwayland shows the X programs of a Wayland session and no other.
        onlyX = wayland && !c.wayland;
        return c.desktop;
    }
    if (foreign != nullptr) refuse_foreign(foreign, foreignPid);
    return nullptr;
}

}  // namespace

// ---- what the choice says --------------------------------------------------

namespace {

std::string shown(const char* name) { return " (" + std::string(name) + "=" + env(name) + ")"; }

// The probe order with the variable each part of it looked at: the Wayland
// desktops, named after the last of them, under WAYLAND_DISPLAY; X11 under
// DISPLAY.
std::string looked_for() {
    std::string looked;
    bool afterWayland = false;
    for (const Candidate& c : kProbeOrder) {
        if (afterWayland && !c.wayland) looked += shown("WAYLAND_DISPLAY");
        if (!looked.empty()) looked += ", ";
        looked += c.desktop->name;
        if (!c.wayland) looked += shown("DISPLAY");
        afterWayland = c.wayland;
    }
    if (afterWayland) looked += shown("WAYLAND_DISPLAY");
    return looked;
}

}  // namespace

void desktop_say_fallbacks() {
    if (current == nullptr) return;
    // Said where it matters: a list that misses the Wayland programs.
    if (onlyX) desktop_notice(MSG_ONLY_X_PROGRAMS, "");
    if (swaySockStale) desktop_notice(MSG_SWAYSOCK_STALE, {env("SWAYSOCK"), current->name});
}

void desktop_say_none_found() {
    const char* chosen = env("TASKHERD_DESKTOP");
    if (*chosen != '\0') {
        desktop_notice(MSG_NO_DESKTOP, chosen);
        return;
    }
    std::string looked = looked_for();
    // A compositor that answers on its socket but offers no window list.
    if (set("WAYLAND_DISPLAY") && wayland_display_pid() != 0) {
        desktop_notice(MSG_NO_WAYLAND_WINDOW_LIST, {env("WAYLAND_DISPLAY"), looked.c_str()});
    } else {
        desktop_notice(MSG_NO_DESKTOP, looked.c_str());
    }
}

const DesktopInterface* desktop_current() { return current; }

bool desktop_connect() {
    if (current != nullptr) return true;
    swaySockStale = false;
    current = set("TASKHERD_DESKTOP") ? connect_named(env("TASKHERD_DESKTOP")) : connect_first();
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
