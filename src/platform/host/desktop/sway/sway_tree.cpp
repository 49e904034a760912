// sway's get_tree reply walked for its views: X windows keep their X id as
// handle, Wayland ones get the container id with the Wayland bit set; the
// frame is the container's rectangle with the title bar above it.
#include "platform/host/desktop/sway/sway_tree.h"

#include <nlohmann/json.hpp>

#include "platform/host/desktop/sway/sway_ipc.h"

namespace taskherd::sway {

namespace {

using nlohmann::json;

constexpr std::string_view kScratchpad = "__i3_scratch";

LONG number(const json& node, const char* key) {
    auto it = node.find(key);
    return it != node.end() && it->is_number() ? it->get<LONG>() : 0;
}

std::string text(const json& node, const char* key) {
    auto it = node.find(key);
    return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

ULONG handle_of(const json& node) {
    auto x = node.find("window");
    if (x != node.end() && x->is_number_unsigned() && x->get<unsigned long>() != 0) {
        return static_cast<ULONG>(x->get<unsigned long>());
    }
    return desktop_handle(kSwayHandles, static_cast<ULONG>(number(node, "id")));
}

std::vector<std::string> marks_of(const json& node) {
    std::vector<std::string> out;
    auto it = node.find("marks");
    if (it == node.end() || !it->is_array()) return out;
    for (const json& m : *it) {
        if (m.is_string()) out.push_back(m.get<std::string>());
    }
    return out;
}

// A Wayland client's app_id; an Xwayland one's X class, then its instance.
std::vector<std::string> apps_of(const json& node) {
    std::vector<std::string> out;
    if (std::string id = text(node, "app_id"); !id.empty()) out.push_back(id);
    const json& x = node.value("window_properties", json::object());
    for (const char* key : {"class", "instance"})
        if (std::string name = text(x, key); !name.empty()) out.push_back(name);
    return out;
}

// Where the walk is: inside a floating container, on which workspace.
struct Place {
    bool floating = false;
    bool hidden = false;
    std::string workspace;
    LONG workspaceNumber = WKS_NONE;
};

SwayView make_view(const json& node, const Place& at) {
    SwayView v;
    v.conId = number(node, "id");
    v.floating = at.floating;
    v.focused = node.value("focused", false);
    v.workspace = at.workspace;
    v.workspaceNumber = at.workspaceNumber;
    v.apps = apps_of(node);
    v.marks = marks_of(node);
    DesktopWindow& w = v.window;
    w.handle = handle_of(node);
    w.title = text(node, "name");
    w.pid = static_cast<PID>(number(node, "pid"));
    const json& rect = node.value("rect", json::object());
    LONG title = number(node.value("deco_rect", json::object()), "height");
    w.hasGeometry = true;
    w.left = number(rect, "x");
    w.top = number(rect, "y") - title;
    w.width = number(rect, "width");
    w.height = number(rect, "height") + title;
    w.maximized = number(node, "fullscreen_mode") != 0;
    w.hidden = at.hidden;
    return v;
}

bool has_children(const json& node, const char* key) {
    auto it = node.find(key);
    return it != node.end() && it->is_array() && !it->empty();
}

// A view is a leaf that belongs to a client; split containers have no pid.
void walk(const json& node, Place at, std::vector<SwayView>* out) {
    if (text(node, "type") == "workspace") {
        at.workspace = text(node, "name");
        at.hidden = at.hidden || at.workspace == kScratchpad;
        LONG num = number(node, "num");
        at.workspaceNumber = num >= 1 && !at.hidden ? num : WKS_NONE;
    }
    if (node.contains("pid") && !has_children(node, "nodes")) out->push_back(make_view(node, at));
    for (const char* key : {"nodes", "floating_nodes"}) {
        if (!has_children(node, key)) continue;
        Place inner = at;
        inner.floating = at.floating || std::string_view(key) == "floating_nodes";
        for (const json& child : node[key]) walk(child, inner, out);
    }
}

}  // namespace

bool sway_parse_tree(std::string_view reply, SwayTree* out) {
    json root = json::parse(reply, nullptr, false);
    if (!root.is_object() || text(root, "type") != "root") return false;
    *out = SwayTree{};
    const json& rect = root.value("rect", json::object());
    out->width = number(rect, "width");
    out->height = number(rect, "height");
    walk(root, Place{}, &out->views);
    return true;
}

bool sway_read_tree(SwayTree* out) {
    std::string reply;
    return sway_ipc_request(SWAY_GET_TREE, "", &reply) && sway_parse_tree(reply, out);
}

const SwayView* sway_find(const SwayTree& tree, ULONG handle) {
    for (const SwayView& v : tree.views) {
        if (v.window.handle == handle) return &v;
    }
    return nullptr;
}

}  // namespace taskherd::sway
