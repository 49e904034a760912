// sway's get_tree reply walked for its views: X windows keep their X id as
// handle, Wayland ones get the container id with the Wayland bit set; the
// frame is the container's rectangle with the title bar above it.
#include "platform/host/sway/sway_tree.h"

#include "platform/host/sway/sway_ipc.h"
#include "platform/host/sway/sway_json.h"

namespace {

// Turns the JSON text of one get_tree reply into a flat list of views and the size of the root
// rectangle. The descent hands a Place down by value, so what a workspace or floating container
// sets reaches its descendants but not its siblings. Each leaf with a pid joins its own node's
// values to that Place. Nothing is kept between readings, so a handle is searched for in the tree
// just read.
constexpr std::string_view kScratchpad = "__i3_scratch";

// A missing key or a value that is not a number gives 0, so callers read optional members without
// a check.
LONG number(const JsonValue& node, const char* key) {
    return static_cast<LONG>(node[key].integer());
}

std::string text(const JsonValue& node, const char* key) { return node[key].text(); }

ULONG handle_of(const JsonValue& node) {
    JsonValue x = node["window"];
    if (x.is_unsigned() && x.integer() != 0) return static_cast<ULONG>(x.integer());
    // The mask keeps the low 31 bits of the id, so a large id cannot spill into the top bit;
    // commands use conId, which is not masked.
    return DESKTOP_WAYLAND_HANDLE | (static_cast<ULONG>(number(node, "id")) & 0x7FFFFFFF);
}

std::vector<std::string> marks_of(const JsonValue& node) {
    std::vector<std::string> out;
    JsonValue marks = node["marks"];
    if (!marks.is(JsonToken::kArray)) return out;
    for (const JsonValue& m : marks.items()) {
        if (m.is(JsonToken::kString)) out.push_back(m.text());
    }
    return out;
}

// A Wayland client's app_id; an Xwayland one's X class, then its instance.
std::vector<std::string> apps_of(const JsonValue& node) {
    std::vector<std::string> out;
    if (std::string id = text(node, "app_id"); !id.empty()) out.push_back(id);
    JsonValue x = node["window_properties"];
    // Without window_properties both lookups give empty text, and nothing is added.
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

SwayView make_view(const JsonValue& node, const Place& at) {
    SwayView v;
    v.conId = number(node, "id");
    v.floating = at.floating;
    v.focused = node["focused"].boolean(false);
    v.workspace = at.workspace;
    v.workspaceNumber = at.workspaceNumber;
    v.apps = apps_of(node);
    v.marks = marks_of(node);
    DesktopWindow& w = v.window;
    w.handle = handle_of(node);
    w.title = text(node, "name");
    w.pid = static_cast<PID>(number(node, "pid"));
    JsonValue rect = node["rect"];
    LONG title = number(node["deco_rect"], "height");
    w.hasGeometry = true;
    w.left = number(rect, "x");
    // The title height leaves the top and joins the height, so the bottom edge stays put: y 30,
    // height 570 and a title of 24 give top 6 and height 594, both ending at 600.
    w.top = number(rect, "y") - title;
    w.width = number(rect, "width");
    w.height = number(rect, "height") + title;
    w.maximized = number(node, "fullscreen_mode") != 0;
    w.hidden = at.hidden;
    return v;
}

bool has_children(const JsonValue& node, const char* key) {
    JsonValue children = node[key];
    return children.is(JsonToken::kArray) && !children.empty();
}

// A view is a leaf that belongs to a client; split containers have no pid.
void walk(const JsonValue& node, Place at, std::vector<SwayView>* out) {
    if (text(node, "type") == "workspace") {
        at.workspace = text(node, "name");
        // Must come before the number is chosen below, since a hidden workspace gets WKS_NONE
        // whatever its num.
        at.hidden = at.hidden || at.workspace == kScratchpad;
        LONG num = number(node, "num");
        at.workspaceNumber = num >= 1 && !at.hidden ? num : WKS_NONE;
    }
    if (node["pid"].exists() && !has_children(node, "nodes")) out->push_back(make_view(node, at));
    for (const char* key : {"nodes", "floating_nodes"}) {
        if (!has_children(node, key)) continue;
        Place inner = at;
        // Once set, floating holds for all that is nested inside, including the plain nodes of a
        // floating split container.
        inner.floating = at.floating || std::string_view(key) == "floating_nodes";
        for (const JsonValue& child : node[key].items()) walk(child, inner, out);
    }
}

}  // namespace

bool sway_parse_tree(std::string_view reply, SwayTree* out) {
    JsonDocument doc;
    if (!doc.parse(reply)) return false;
    JsonValue root = doc.root();
    // Up to here a failure leaves the caller's tree untouched; from here on its old views are
    // dropped.
    if (!root.is(JsonToken::kObject) || text(root, "type") != "root") return false;
    *out = SwayTree{};
    JsonValue rect = root["rect"];
    out->width = number(rect, "width");
    out->height = number(rect, "height");
    walk(root, Place{}, &out->views);
    return true;
}

bool sway_read_tree(SwayTree* out) {
    std::string reply;
    return sway_ipc_request(SWAY_GET_TREE, "", &reply) && sway_parse_tree(reply, out);
}

// The result points into `tree.views`, so it must be copied if it is to outlive the tree.
const SwayView* sway_find(const SwayTree& tree, ULONG handle) {
    for (const SwayView& v : tree.views) {
        if (v.window.handle == handle) return &v;
    }
    return nullptr;
}
