// The desktop half of the host backend as one interface: the window list and
// the actions on one window, with one implementation per desktop family
// (x11/, sway/, wlroots/, kwin/, gnome/; unsupported/ is the template for a
// new one) and the Win* calls written once on top.
#pragma once

#include <string>
#include <vector>

#include "platform/host/desktop/desktop_handles.h"
#include "platform/os2.h"

// The codes of the interface's calls.
constexpr int DESKTOP_DONE = 0;
constexpr int DESKTOP_NO_WINDOW = 1;    // the handle names no window (any more)
constexpr int DESKTOP_NOT_TAKEN = 2;    // asked for, but the desktop did not carry it out in time
constexpr int DESKTOP_UNSUPPORTED = 3;  // this desktop has no means for the action

// One window as the desktop shows it. Geometry is the frame rectangle with
// the origin at the top left of the screen.
struct DesktopWindow {
    ULONG handle = 0;        // the same for as long as the window exists
    std::string title;       // UTF-8, as long as the desktop gives it
    PID pid = 0;             // the process that owns the window; 0 when unknown
    bool inTaskList = true;  // false: the desktop keeps it off its task bar
    bool hasGeometry = false;
    LONG left = 0, top = 0, width = 0, height = 0;
    bool minimized = false, maximized = false, hidden = false;
};

// What a desktop keeps about a window beyond its geometry.
struct DesktopState {
    LONG workspace = WKS_NONE;  // 1 = the first; WKS_ALL: on every one
    bool focused = false, fullscreen = false, above = false;
};

// The changes of one request, carried out together and then read back.
constexpr unsigned DESKTOP_SHOW = 0x1;
constexpr unsigned DESKTOP_HIDE = 0x2;
constexpr unsigned DESKTOP_MINIMIZE = 0x4;
constexpr unsigned DESKTOP_MAXIMIZE = 0x8;
constexpr unsigned DESKTOP_RESTORE = 0x10;     // neither minimized nor maximized
constexpr unsigned DESKTOP_UNMINIMIZE = 0x20;  // out of the minimized state only
constexpr unsigned DESKTOP_MOVE = 0x40;
constexpr unsigned DESKTOP_SIZE = 0x80;
constexpr unsigned DESKTOP_RAISE = 0x100;
constexpr unsigned DESKTOP_LOWER = 0x200;

struct DesktopRequest {
    ULONG handle = 0;
    unsigned changes = 0;
    LONG left = 0, top = 0, width = 0, height = 0;  // the frame, for MOVE and SIZE
};

// One desktop family. Every call but connect runs only while connected. An
// action this desktop has no means for answers DESKTOP_UNSUPPORTED (or is
// left null): the Win* call then says so in one line and fails.
struct DesktopInterface {
    const char* name;  // as TASKHERD_DESKTOP names it
    // Connects to the desktop of this environment; false when it is not there.
    bool (*connect)();
    void (*disconnect)();
    // The windows of the task list, in the desktop's order; false when the
    // list cannot be read.
    bool (*list)(std::vector<DesktopWindow>* out);
    // One window's geometry and state (its title and pid may stay empty).
    int (*query)(ULONG handle, DesktopWindow* out);
    // Carries out the request and waits, briefly, until it shows.
    int (*change)(const DesktopRequest& request);
    // Gives the window the focus.
    int (*activate)(ULONG handle);
    // Asks the window to close, as its close button does.
    int (*close)(ULONG handle);
    // Puts the window on the task bar (true) or keeps it off.
    int (*set_task_list)(ULONG handle, bool visible);
    // The screen's size in pixels; false when unknown.
    bool (*screen_size)(LONG* width, LONG* height);
    // The window's application names, the one the desktop shows first.
    int (*app_names)(ULONG handle, std::vector<std::string>* out) = nullptr;
    // Its workspace, focus, full screen and above state.
    int (*query_state)(ULONG handle, DesktopState* out) = nullptr;
    // Moves it to a workspace (WST_WORKSPACE, from 1), or sets full screen or
    // above on or off (value 1 or 0), and waits, briefly, until it shows. A
    // workspace that does not exist is DESKTOP_NO_WORKSPACE.
    int (*set_state)(ULONG handle, ULONG what, LONG value) = nullptr;
};

constexpr int DESKTOP_NO_WORKSPACE = 4;

// The implementations, each defined in its own directory and namespace.
namespace taskherd::x11 {
extern const DesktopInterface desktop_interface;
}
namespace taskherd::sway {
extern const DesktopInterface desktop_interface;
}
namespace taskherd::wlroots {
extern const DesktopInterface desktop_interface;
}
namespace taskherd::kwin {
extern const DesktopInterface desktop_interface;
}
namespace taskherd::gnome {
extern const DesktopInterface desktop_interface;
}
// Answers that it has no means for anything; in no probe order, so that no
// user ever meets it: the template a new family starts from.
namespace taskherd::unsupported {
extern const DesktopInterface desktop_interface;
}

// The desktop chosen for this process and connected; null when none is.
const DesktopInterface* desktop_current();
