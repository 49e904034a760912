// The sway desktop through its IPC: the views of get_tree, and commands with
// [con_id=...] criteria, each read back from the tree until it shows.
// sway has no minimized state (its scratchpad hides a window, which is our
// Hide), no stacking order to raise or lower in, and no task bar of its own.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/host/host_desktop_wait.h"
#include "platform/host/sway/sway_ipc.h"
#include "platform/host/sway/sway_tree.h"

namespace {

constexpr unsigned kUnsupported = DESKTOP_MINIMIZE | DESKTOP_RAISE | DESKTOP_LOWER;

// Connected once sway answers on the socket, not merely once it accepts.
bool connect_sway() {
    std::string version;
    if (sway_ipc_open() && sway_ipc_request(SWAY_GET_VERSION, "", &version)) return true;
    sway_ipc_close();
    return false;
}

// Runs `commands` on the container; false when sway refuses any of them.
bool run(long conId, const std::string& commands) {
    std::string reply;
    std::string text = "[con_id=" + std::to_string(conId) + "] " + commands;
    if (!sway_ipc_request(SWAY_RUN_COMMAND, text, &reply)) return false;
    nlohmann::json results = nlohmann::json::parse(reply, nullptr, false);
    if (!results.is_array()) return false;
    for (const auto& r : results) {
        if (!r.is_object() || !r.value("success", false)) return false;
    }
    return true;
}

// The view of `handle` now; false when it is gone.
bool current_view(ULONG handle, SwayView* out) {
    SwayTree tree;
    const SwayView* v = sway_read_tree(&tree) ? sway_find(tree, handle) : nullptr;
    if (v == nullptr) return false;
    *out = *v;
    return true;
}

std::string commands_for(const DesktopRequest& r, const SwayView& v) {
    std::string c;
    auto add = [&c](const std::string& command) { c += (c.empty() ? "" : ", ") + command; };
    if ((r.changes & DESKTOP_SHOW) && v.window.hidden) add("scratchpad show, floating disable");
    if (r.changes & DESKTOP_RESTORE) add("fullscreen disable");
    if (r.changes & DESKTOP_MAXIMIZE) add("fullscreen enable");
    // Only a floating window has a place and size of its own.
    if (r.changes & (DESKTOP_MOVE | DESKTOP_SIZE)) add("floating enable");
    if (r.changes & DESKTOP_SIZE) {
        add("resize set " + std::to_string(r.width) + " px " + std::to_string(r.height) + " px");
    }
    if (r.changes & DESKTOP_MOVE) {
        add("move position " + std::to_string(r.left) + " px " + std::to_string(r.top) + " px");
    }
    if (r.changes & DESKTOP_HIDE) add("move scratchpad");
    return c;
}

bool applied(const DesktopRequest& r) {
    SwayView v;
    if (!current_view(r.handle, &v)) return false;
    const DesktopWindow& w = v.window;
    if ((r.changes & DESKTOP_HIDE) && !w.hidden) return false;
    if ((r.changes & DESKTOP_SHOW) && !(r.changes & DESKTOP_HIDE) && w.hidden) return false;
    if ((r.changes & DESKTOP_MAXIMIZE) && !w.maximized) return false;
    if ((r.changes & DESKTOP_RESTORE) && !(r.changes & DESKTOP_MAXIMIZE) && w.maximized) {
        return false;
    }
    if ((r.changes & DESKTOP_SIZE) && (w.width != r.width || w.height != r.height)) return false;
    if ((r.changes & DESKTOP_MOVE) && (w.left != r.left || w.top != r.top)) return false;
    return true;
}

bool sway_list(std::vector<DesktopWindow>* out) {
    SwayTree tree;
    if (!sway_read_tree(&tree)) return false;
    out->clear();
    for (const SwayView& v : tree.views) out->push_back(v.window);
    return true;
}

int sway_query(ULONG handle, DesktopWindow* out) {
    SwayView v;
    if (!current_view(handle, &v)) return DESKTOP_NO_WINDOW;
    *out = v.window;
    return DESKTOP_DONE;
}

int sway_change(const DesktopRequest& r) {
    if (r.changes & kUnsupported) return DESKTOP_UNSUPPORTED;
    SwayView v;
    if (!current_view(r.handle, &v)) return DESKTOP_NO_WINDOW;
    std::string commands = commands_for(r, v);
    if (!commands.empty() && !run(v.conId, commands)) return DESKTOP_NOT_TAKEN;
    return wait_for([&r] { return applied(r); }) ? DESKTOP_DONE : DESKTOP_NOT_TAKEN;
}

int sway_activate(ULONG handle) {
    SwayView v;
    if (!current_view(handle, &v)) return DESKTOP_NO_WINDOW;
    if (!run(v.conId, "focus")) return DESKTOP_NOT_TAKEN;
    bool done = wait_for([handle] {
        SwayView now;
        return current_view(handle, &now) && now.focused;
    });
    return done ? DESKTOP_DONE : DESKTOP_NOT_TAKEN;
}

// sway's kill asks the client to close, as its close button would.
int sway_close(ULONG handle) {
    SwayView v;
    if (!current_view(handle, &v)) return DESKTOP_NO_WINDOW;
    return run(v.conId, "kill") ? DESKTOP_DONE : DESKTOP_NOT_TAKEN;
}

bool sway_screen_size(LONG* width, LONG* height) {
    SwayTree tree;
    if (!sway_read_tree(&tree)) return false;
    *width = tree.width;
    *height = tree.height;
    return true;
}

}  // namespace

const DesktopInterface sway_desktop = {
    .name = "sway",
    .connect = connect_sway,
    .disconnect = sway_ipc_close,
    .list = sway_list,
    .query = sway_query,
    .change = sway_change,
    .activate = sway_activate,
    .close = sway_close,
    .set_task_list = nullptr,
    .screen_size = sway_screen_size,
};
