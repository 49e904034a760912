// The KWin desktop (KWin 5.27 and 6 on Wayland, with the X programs of its
// Xwayland): the desktop interface over KWin's scripting.
#include <nlohmann/json.hpp>

#include "platform/host/desktop/kwin/kwin_bus.h"
#include "platform/host/desktop/shell/shell_desktop.h"

namespace taskherd::kwin {

using taskherd::shell::shell_desktop_interface;
using taskherd::shell::ShellTransport;

namespace {

// Gives the windows of the script's `list` KWin's own maximize state where
// the script could not see it (KWin 5); whether it gave any.
bool fill_maximized(nlohmann::json& list) {
    if (!list.is_object() || !list.contains("windows") || !list["windows"].is_array()) return false;
    bool filled = false;
    for (nlohmann::json& w : list["windows"]) {
        if (!w.is_object() || !w.contains("maximized") || !w["maximized"].is_null()) continue;
        w["maximized"] = kwin_bus_maximized(w.value("id", "")) == 1;
        filled = true;
    }
    return filled;
}

// The script's list as it wrote it, unless KWin's maximize state was filled in.
bool kwin_list_json(std::string* json) {
    if (!kwin_bus_request({{"action", "list"}}, json)) return false;
    nlohmann::json list = nlohmann::json::parse(*json, nullptr, false);
    if (fill_maximized(list)) *json = list.dump();
    return true;
}

// Sends a request about the window `id`; what the script found, with the
// list it read once it had acted in `after` (when not null).
int kwin_act(nlohmann::json request, const std::string& id, std::string* after = nullptr) {
    request["id"] = id;
    std::string answer;
    if (!kwin_bus_request(std::move(request), &answer)) return DESKTOP_NOT_TAKEN;
    nlohmann::json a = nlohmann::json::parse(answer, nullptr, false);
    bool found = a.is_object() && a.contains("found") && a["found"] == true;
    if (!found) return DESKTOP_NO_WINDOW;
    if (after != nullptr && a.contains("after") && a["after"].is_object()) {
        fill_maximized(a["after"]);
        *after = a["after"].dump();
    }
    return DESKTOP_DONE;
}

int kwin_change_window(const std::string& id, const DesktopRequest& r, std::string* after) {
    unsigned c = r.changes;
    return kwin_act({{"action", "change"},
                     {"restore", (c & DESKTOP_RESTORE) != 0},
                     {"unminimize", (c & DESKTOP_UNMINIMIZE) != 0},
                     {"maximize", (c & DESKTOP_MAXIMIZE) != 0},
                     {"minimize", (c & DESKTOP_MINIMIZE) != 0},
                     {"move", (c & DESKTOP_MOVE) != 0},
                     {"size", (c & DESKTOP_SIZE) != 0},
                     {"raise", (c & DESKTOP_RAISE) != 0},
                     {"lower", (c & DESKTOP_LOWER) != 0},
                     {"left", r.left},
                     {"top", r.top},
                     {"width", r.width},
                     {"height", r.height}},
                    id, after);
}

int kwin_activate_window(const std::string& id, std::string* after) {
    return kwin_act({{"action", "activate"}}, id, after);
}

int kwin_close_window(const std::string& id) { return kwin_act({{"action", "close"}}, id); }

int kwin_set_task_list_window(const std::string& id, bool visible, std::string* after) {
    return kwin_act({{"action", "taskList"}, {"visible", visible}}, id, after);
}

int kwin_set_state_window(const std::string& id, ULONG what, LONG value, std::string* after) {
    const char* action = what == WST_WORKSPACE    ? "workspace"
                         : what == WST_FULLSCREEN ? "fullscreen"
                                                  : "above";
    return kwin_act({{"action", action}, {"value", value}}, id, after);
}

const ShellTransport kTransport = {
    kwin_list_json,    kwin_change_window,        kwin_activate_window,
    kwin_close_window, kwin_set_task_list_window, kwin_set_state_window};

}  // namespace

const DesktopInterface desktop_interface =
    shell_desktop_interface<kTransport>("kwin", kwin_bus_open, kwin_bus_close);

}  // namespace taskherd::kwin
