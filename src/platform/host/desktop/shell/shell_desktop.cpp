// The desktop calls of the D-Bus desktops on top of their transports: every
// request is checked against the list read back, never taken on trust.
#include "platform/host/desktop/shell/shell_desktop.h"

#include <chrono>

#include "platform/host/desktop/host_desktop_wait.h"

namespace taskherd::shell {

namespace {

// Clients round a size to their own steps (a terminal to its character
// cells); a size within this many pixels of the one asked for holds.
constexpr LONG kSizeSlack = 32;

// The list last read, for the looks that follow it at once: a command asks
// for a window's state several times before it acts. Asking the desktop
// anything forgets it, and a change is always proven by a list read after.
struct RecentList {
    const ShellTransport* transport = nullptr;
    std::chrono::steady_clock::time_point time;
    ShellList list;
};
RecentList recent;
constexpr std::chrono::milliseconds kRecentAge{50};

void forget_recent() { recent.transport = nullptr; }

// Keeps `json` as the list just read; false when it is not one.
bool keep_list(const ShellTransport& t, const std::string& json, ShellList* out) {
    if (!shell_list_parse(json, out)) {
        forget_recent();
        return false;
    }
    recent = {&t, std::chrono::steady_clock::now(), *out};
    return true;
}

bool read_fresh_list(const ShellTransport& t, ShellList* out) {
    std::string json;
    if (!t.list(&json)) {
        forget_recent();
        return false;
    }
    return keep_list(t, json, out);
}

bool read_list(const ShellTransport& t, ShellList* out) {
    if (recent.transport == &t && std::chrono::steady_clock::now() - recent.time < kRecentAge) {
        *out = recent.list;
        return true;
    }
    return read_fresh_list(t, out);
}

// The window of `handle` in a fresh list: DESKTOP_DONE with its id, or why not.
int window_id(const ShellTransport& t, ULONG handle, ShellList* list, std::string* id) {
    if (!read_list(t, list)) return DESKTOP_NOT_TAKEN;
    const ShellWindow* w = shell_list_find(*list, handle);
    if (w == nullptr) return DESKTOP_NO_WINDOW;
    *id = w->id;
    return DESKTOP_DONE;
}

// Waits until a list shows `holds` of the window of `handle`: first the one
// the desktop answered the request with (`after`, where it gave one), then
// fresh ones.
template <typename Check>
int wait_until(const ShellTransport& t, ULONG handle, const std::string& after, Check holds) {
    bool gone = false;
    auto shows = [&](const ShellList& now) {
        const ShellWindow* w = shell_list_find(now, handle);
        gone = w == nullptr;
        return gone || holds(now, *w);
    };
    ShellList answered;
    bool held = !after.empty() && keep_list(t, after, &answered) && shows(answered);
    if (!held) {
        held = wait_for([&] {
            ShellList now;
            return read_fresh_list(t, &now) && shows(now);
        });
    }
    if (gone) return DESKTOP_NO_WINDOW;
    return held ? DESKTOP_DONE : DESKTOP_NOT_TAKEN;
}

}  // namespace

void shell_list_read(const ShellTransport& t, const std::string& json) {
    ShellList list;
    keep_list(t, json, &list);
}

bool shell_list(const ShellTransport& t, std::vector<DesktopWindow>* out) {
    ShellList list;
    if (!read_list(t, &list)) return false;
    out->clear();
    for (const ShellWindow& w : list.windows) out->push_back(w.window);
    return true;
}

int shell_query(const ShellTransport& t, ULONG handle, DesktopWindow* out) {
    ShellList list;
    if (!read_list(t, &list)) return DESKTOP_NOT_TAKEN;
    const ShellWindow* w = shell_list_find(list, handle);
    if (w == nullptr) return DESKTOP_NO_WINDOW;
    if (out != nullptr) *out = w->window;
    return DESKTOP_DONE;
}

int shell_change(const ShellTransport& t, const DesktopRequest& r) {
    // Neither desktop lets another program hide a window.
    if (r.changes & DESKTOP_HIDE) return DESKTOP_UNSUPPORTED;
    ShellList list;
    std::string id;
    if (int rc = window_id(t, r.handle, &list, &id); rc != DESKTOP_DONE) return rc;
    // Their windows are never hidden, so showing one asks for nothing.
    if ((r.changes & ~DESKTOP_SHOW) == 0) return DESKTOP_DONE;
    if (shell_request_shows(list, r, 0)) return DESKTOP_DONE;
    // The transports always get a whole frame: what is not changed stays.
    DesktopRequest whole = r;
    const DesktopWindow& w = shell_list_find(list, r.handle)->window;
    if (!(r.changes & DESKTOP_MOVE)) whole.left = w.left, whole.top = w.top;
    if (!(r.changes & DESKTOP_SIZE)) whole.width = w.width, whole.height = w.height;
    forget_recent();
    std::string after;
    if (int rc = t.change(id, whole, &after); rc != DESKTOP_DONE) return rc;
    return wait_until(t, r.handle, after, [&r](const ShellList& now, const ShellWindow&) {
        return shell_request_shows(now, r, kSizeSlack);
    });
}

int shell_activate(const ShellTransport& t, ULONG handle) {
    ShellList list;
    std::string id;
    if (int rc = window_id(t, handle, &list, &id); rc != DESKTOP_DONE) return rc;
    forget_recent();
    std::string after;
    if (int rc = t.activate(id, &after); rc != DESKTOP_DONE) return rc;
    return wait_until(t, handle, after,
                      [](const ShellList&, const ShellWindow& w) { return w.active; });
}

int shell_close(const ShellTransport& t, ULONG handle) {
    ShellList list;
    std::string id;
    if (int rc = window_id(t, handle, &list, &id); rc != DESKTOP_DONE) return rc;
    forget_recent();
    return t.close(id);
}

int shell_set_task_list(const ShellTransport& t, ULONG handle, bool visible) {
    if (t.set_task_list == nullptr) return DESKTOP_UNSUPPORTED;
    ShellList list;
    std::string id;
    if (int rc = window_id(t, handle, &list, &id); rc != DESKTOP_DONE) return rc;
    forget_recent();
    std::string after;
    if (int rc = t.set_task_list(id, visible, &after); rc != DESKTOP_DONE) return rc;
    return wait_until(t, handle, after, [visible](const ShellList&, const ShellWindow& w) {
        return w.window.inTaskList == visible;
    });
}

bool shell_screen_size(const ShellTransport& t, LONG* width, LONG* height) {
    ShellList list;
    if (!read_list(t, &list) || list.screenWidth <= 0 || list.screenHeight <= 0) return false;
    *width = list.screenWidth;
    *height = list.screenHeight;
    return true;
}

int shell_app_names(const ShellTransport& t, ULONG handle, std::vector<std::string>* out) {
    ShellList list;
    if (!read_list(t, &list)) return DESKTOP_NOT_TAKEN;
    const ShellWindow* w = shell_list_find(list, handle);
    if (w == nullptr) return DESKTOP_NO_WINDOW;
    *out = w->apps;
    return DESKTOP_DONE;
}

int shell_query_state(const ShellTransport& t, ULONG handle, DesktopState* out) {
    ShellList list;
    if (!read_list(t, &list)) return DESKTOP_NOT_TAKEN;
    const ShellWindow* w = shell_list_find(list, handle);
    if (w == nullptr) return DESKTOP_NO_WINDOW;
    out->focused = w->active;
    if (list.workspaces == 0) return DESKTOP_DONE;
    out->workspace = w->workspace;
    out->fullscreen = w->fullscreen;
    out->above = w->above;
    return DESKTOP_DONE;
}

int shell_set_state(const ShellTransport& t, ULONG handle, ULONG what, LONG value) {
    if (t.set_state == nullptr) return DESKTOP_UNSUPPORTED;
    ShellList list;
    std::string id;
    if (int rc = window_id(t, handle, &list, &id); rc != DESKTOP_DONE) return rc;
    // A workspace past the last one of the list just read is judged on a
    // list read now: another program may have added one a moment ago.
    if (what == WST_WORKSPACE && value > list.workspaces && list.workspaces > 0) {
        forget_recent();
        if (int rc = window_id(t, handle, &list, &id); rc != DESKTOP_DONE) return rc;
    }
    // An answer without workspaces is one from a script or extension that
    // knows none of these states.
    if (list.workspaces == 0) return DESKTOP_UNSUPPORTED;
    if (what == WST_WORKSPACE && (value < 1 || value > list.workspaces))
        return DESKTOP_NO_WORKSPACE;
    forget_recent();
    std::string after;
    if (int rc = t.set_state(id, what, value, &after); rc != DESKTOP_DONE) return rc;
    return wait_until(t, handle, after, [what, value](const ShellList&, const ShellWindow& w) {
        if (what == WST_WORKSPACE) return w.workspace == value;
        return (what == WST_FULLSCREEN ? w.fullscreen : w.above) == (value != 0);
    });
}

}  // namespace taskherd::shell
