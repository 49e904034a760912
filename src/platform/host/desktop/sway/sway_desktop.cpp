// The sway desktop through its IPC: the views of get_tree, and commands with
// [con_id=...] criteria, each read back from the tree until it shows.
// sway has no minimized state (its scratchpad hides a window, which is our
// Hide), no stacking order to raise or lower in, and no task bar of its own.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/desktop/host_desktop_notice.h"
#include "platform/host/desktop/host_desktop_wait.h"
#include "platform/host/desktop/sway/sway_ipc.h"
#include "platform/host/desktop/sway/sway_json.h"
#include "platform/host/desktop/sway/sway_tree.h"

namespace taskherd::sway {

namespace {

constexpr unsigned kUnsupported = DESKTOP_MINIMIZE | DESKTOP_RAISE | DESKTOP_LOWER;

// Clients round a size to their own steps (a terminal to its character
// cells); a frame within this many pixels of the one asked for holds.
constexpr LONG kSizeSlack = 32;
// A client answers a new size with a size of its own: sway's container shows
// the asked size at once and the client's once it has drawn it, so a size
// holds only when it has stood this long.
constexpr auto kSizeSettle = std::chrono::milliseconds(150);

// The mark a floating window carries while hidden: its place to come back to.
// Marks that start with "_" are not shown in the title bar.
constexpr std::string_view kPlaceMark = "_taskherd_place_";

// The windows this command made full screen: sway keeps one per workspace,
// so a second there would silently undo the first.
std::vector<ULONG> madeFullscreen;

// The tree this command read last, until it sends sway a command: the
// listing's reading serves the queries and the look-up of an action that
// follow it; what a command changed is always read anew.
SwayTree lastTree;
bool lastTreeHolds = false;
// The tree read by the connect, which proves sway answers, and is the first
// listing's: the command asked for the desktop a moment ago.
bool connectTreeUnlisted = false;

// The tree now (`fresh`), or the one read last while it still holds.
const SwayTree* tree(bool fresh) {
    if (fresh || !lastTreeHolds) {
        lastTreeHolds = sway_read_tree(&lastTree);
        if (!lastTreeHolds) return nullptr;
    }
    return &lastTree;
}

// Connected once sway answers on the socket, not merely once it accepts;
// what it answers is for the listing to judge.
bool connect_sway() {
    std::string reply;
    if (sway_ipc_open() && sway_ipc_request(SWAY_GET_TREE, "", &reply)) {
        lastTreeHolds = connectTreeUnlisted = sway_parse_tree(reply, &lastTree);
        return true;
    }
    sway_ipc_close();
    return false;
}

// Runs `commands` on the container; false when sway refuses any of them.
bool run(long conId, const std::string& commands) {
    std::string reply;
    std::string text = "[con_id=" + std::to_string(conId) + "] " + commands;
    lastTreeHolds = false;
    connectTreeUnlisted = false;
    if (!sway_ipc_request(SWAY_RUN_COMMAND, text, &reply)) return false;
    JsonDocument doc;
    if (!doc.parse(reply) || !doc.root().is(JsonToken::kArray)) return false;
    for (const JsonValue& r : doc.root().items()) {
        if (!r.is(JsonToken::kObject) || !r["success"].boolean(false)) return false;
    }
    return true;
}

// The view of `handle` as read last, or now (`fresh`); false when it is gone.
bool current_view(ULONG handle, SwayView* out, bool fresh = false) {
    const SwayTree* t = tree(fresh);
    const SwayView* v = t != nullptr ? sway_find(*t, handle) : nullptr;
    if (v == nullptr) return false;
    *out = *v;
    return true;
}

std::string place_prefix(const SwayView& v) {
    return std::string(kPlaceMark) + std::to_string(v.conId) + "_";
}

// Hides the window; a floating one keeps its place in a mark, in place of
// one left from before (the user may have shown it by sway's own means).
std::string hide_commands(const SwayView& v) {
    std::string c;
    for (const std::string& mark : v.marks) {
        if (mark.starts_with(place_prefix(v))) c += "unmark " + mark + ", ";
    }
    if (v.floating) {
        c += "mark --add " + place_prefix(v) + std::to_string(v.window.left) + "_" +
             std::to_string(v.window.top) + ", ";
    }
    return c + "move scratchpad";
}

// Brings a hidden window back as it was: a floating one to its place, a
// tiled one into the tiling.
std::string show_commands(const SwayView& v) {
    std::string prefix = place_prefix(v);
    for (const std::string& mark : v.marks) {
        long left = 0, top = 0;
        if (!mark.starts_with(prefix) ||
            std::sscanf(mark.c_str() + prefix.size(), "%ld_%ld", &left, &top) != 2) {
            continue;
        }
        return "scratchpad show, move position " + std::to_string(left) + " px " +
               std::to_string(top) + " px, unmark " + mark;
    }
    return "scratchpad show, floating disable";
}

std::string commands_for(const DesktopRequest& r, const SwayView& v) {
    std::string c;
    auto add = [&c](const std::string& command) { c += (c.empty() ? "" : ", ") + command; };
    if ((r.changes & DESKTOP_SHOW) && v.window.hidden) add(show_commands(v));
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
    if ((r.changes & DESKTOP_HIDE) && !v.window.hidden) add(hide_commands(v));
    return c;
}

bool applied(const DesktopRequest& r) {
    SwayView v;
    if (!current_view(r.handle, &v, true)) return false;
    const DesktopWindow& w = v.window;
    if ((r.changes & DESKTOP_HIDE) && !w.hidden) return false;
    if ((r.changes & DESKTOP_SHOW) && !(r.changes & DESKTOP_HIDE) && w.hidden) return false;
    if ((r.changes & DESKTOP_MAXIMIZE) && !w.maximized) return false;
    if ((r.changes & DESKTOP_RESTORE) && !(r.changes & DESKTOP_MAXIMIZE) && w.maximized) {
        return false;
    }
    if ((r.changes & DESKTOP_SIZE) && (std::labs(w.width - r.width) > kSizeSlack ||
                                       std::labs(w.height - r.height) > kSizeSlack)) {
        return false;
    }
    if ((r.changes & DESKTOP_MOVE) && (w.left != r.left || w.top != r.top)) return false;
    return true;
}

bool sway_list(std::vector<DesktopWindow>* out) {
    const SwayTree* t = tree(!connectTreeUnlisted);
    connectTreeUnlisted = false;
    if (t == nullptr) return false;
    out->clear();
    for (const SwayView& v : t->views) out->push_back(v.window);
    return true;
}

int sway_query(ULONG handle, DesktopWindow* out) {
    SwayView v;
    if (!current_view(handle, &v)) return DESKTOP_NO_WINDOW;
    *out = v.window;
    return DESKTOP_DONE;
}

// Whether `r` holds and, for a size, has stood long enough for the client
// to have answered it.
bool applied_and_settled(const DesktopRequest& r) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point since{};
    return wait_for([&] {
        if (!applied(r)) {
            since = {};
            return false;
        }
        if (!(r.changes & DESKTOP_SIZE)) return true;
        if (since == Clock::time_point{}) since = Clock::now();
        return Clock::now() - since >= kSizeSettle;
    });
}

// A window this command made full screen on the workspace of `v`, other
// than `v` itself and still full screen; null when there is none.
const SwayView* fullscreen_made_beside(const SwayTree& tree, const SwayView& v) {
    for (const SwayView& other : tree.views) {
        if (other.window.handle == v.window.handle || other.workspace != v.workspace) continue;
        bool ours = std::find(madeFullscreen.begin(), madeFullscreen.end(), other.window.handle) !=
                    madeFullscreen.end();
        if (ours && other.window.maximized) return &other;
    }
    return nullptr;
}

int sway_change(const DesktopRequest& r) {
    if (r.changes & kUnsupported) return DESKTOP_UNSUPPORTED;
    const SwayTree* t = tree(false);
    const SwayView* found = t != nullptr ? sway_find(*t, r.handle) : nullptr;
    if (found == nullptr) return DESKTOP_NO_WINDOW;
    SwayView v = *found;
    if ((r.changes & DESKTOP_MAXIMIZE) && !v.window.maximized &&
        fullscreen_made_beside(*t, v) != nullptr) {
        desktop_notice(MSG_SWAY_ONE_FULLSCREEN, v.workspace.c_str());
        return DESKTOP_NOT_TAKEN;
    }
    std::string commands = commands_for(r, v);
    if (!commands.empty() && !run(v.conId, commands)) return DESKTOP_NOT_TAKEN;
    if (!applied_and_settled(r)) return DESKTOP_NOT_TAKEN;
    if (r.changes & DESKTOP_MAXIMIZE) madeFullscreen.push_back(r.handle);
    return DESKTOP_DONE;
}

int sway_activate(ULONG handle) {
    SwayView v;
    if (!current_view(handle, &v)) return DESKTOP_NO_WINDOW;
    if (!run(v.conId, "focus")) return DESKTOP_NOT_TAKEN;
    bool done = wait_for([handle] {
        SwayView now;
        return current_view(handle, &now, true) && now.focused;
    });
    return done ? DESKTOP_DONE : DESKTOP_NOT_TAKEN;
}

// sway's kill asks the client to close, as its close button would.
int sway_close(ULONG handle) {
    SwayView v;
    if (!current_view(handle, &v)) return DESKTOP_NO_WINDOW;
    return run(v.conId, "kill") ? DESKTOP_DONE : DESKTOP_NOT_TAKEN;
}

void sway_disconnect() {
    sway_ipc_close();
    madeFullscreen.clear();
    lastTreeHolds = false;
    connectTreeUnlisted = false;
}

int sway_app_names(ULONG handle, std::vector<std::string>* out) {
    SwayView v;
    if (!current_view(handle, &v)) return DESKTOP_NO_WINDOW;
    *out = v.apps;
    return DESKTOP_DONE;
}

int sway_query_state(ULONG handle, DesktopState* out) {
    SwayView v;
    if (!current_view(handle, &v)) return DESKTOP_NO_WINDOW;
    out->workspace = v.workspaceNumber;
    out->focused = v.focused;
    out->fullscreen = v.window.maximized;
    out->above = false;
    return DESKTOP_DONE;
}

// A workspace number that does not exist yet is made, as sway's own
// command does; above the others is no state of sway's (sticky is another).
int sway_set_state(ULONG handle, ULONG what, LONG value) {
    SwayView v;
    if (!current_view(handle, &v)) return DESKTOP_NO_WINDOW;
    std::string command;
    if (what == WST_WORKSPACE) {
        command = "move container to workspace number " + std::to_string(value);
    } else if (what == WST_FULLSCREEN) {
        command = value != 0 ? "fullscreen enable" : "fullscreen disable";
    } else {
        return DESKTOP_UNSUPPORTED;
    }
    if (!run(v.conId, command)) return DESKTOP_NOT_TAKEN;
    bool done = wait_for([handle, what, value] {
        SwayView now;
        if (!current_view(handle, &now, true)) return false;
        return what == WST_WORKSPACE ? now.workspaceNumber == value
                                     : now.window.maximized == (value != 0);
    });
    return done ? DESKTOP_DONE : DESKTOP_NOT_TAKEN;
}

bool sway_screen_size(LONG* width, LONG* height) {
    const SwayTree* t = tree(false);
    if (t == nullptr) return false;
    *width = t->width;
    *height = t->height;
    return true;
}

}  // namespace

const DesktopInterface desktop_interface = {
    .name = "sway",
    .connect = connect_sway,
    .disconnect = sway_disconnect,
    .list = sway_list,
    .query = sway_query,
    .change = sway_change,
    .activate = sway_activate,
    .close = sway_close,
    .set_task_list = nullptr,
    .screen_size = sway_screen_size,
    .app_names = sway_app_names,
    .query_state = sway_query_state,
    .set_state = sway_set_state,
};

}  // namespace taskherd::sway
