// Reading the JSON window list of the D-Bus desktops and checking a request
// against it.
#include "platform/host/desktop/shell/shell_windows.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>

namespace taskherd::shell {

namespace {

constexpr std::size_t kLongestTitle = 65536;

bool all_digits(std::string_view text) {
    // The empty check matters because all_of holds for an empty range, and an empty id would then
    // count as a number.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An absent or null field gives the fallback, while a value of an incompatible type makes get
// throw; shell_list_parse catches that and refuses the whole list. On JSON that is not an object,
// find returns end, so the fallback applies there too.
template <typename T>
T field(const nlohmann::json& o, const char* name, T fallback) {
    auto it = o.find(name);
    if (it == o.end() || it->is_null()) return fallback;
    return it->get<T>();
}

ShellWindow read_window(const nlohmann::json& o) {
    ShellWindow s;
    s.id = field<std::string>(o, "id", "");
    DesktopWindow& w = s.window;
    w.handle = shell_handle(field<unsigned long>(o, "xid", 0), s.id);
    w.title = field<std::string>(o, "title", "");
    w.pid = field<PID>(o, "pid", 0);
    // The flag is inverted: a window whose answer lacks skipTaskbar counts as in the task list.
    w.inTaskList = !field<bool>(o, "skipTaskbar", false);
    w.hasGeometry = true;
    w.left = field<LONG>(o, "x", 0);
    w.top = field<LONG>(o, "y", 0);
    w.width = field<LONG>(o, "width", 0);
    w.height = field<LONG>(o, "height", 0);
    w.minimized = field<bool>(o, "minimized", false);
    w.maximized = field<bool>(o, "maximized", false);
    s.stacking = field<long>(o, "stacking", 0);
    s.active = field<bool>(o, "active", false);
    // Unlike the fields above, a wrong type here is passed over and does not throw, so odd
    // application names never cost the whole list.
    if (auto apps = o.find("apps"); apps != o.end() && apps->is_array()) {
        for (const nlohmann::json& a : *apps)
            if (a.is_string() && !a.get_ref<const std::string&>().empty()) s.apps.push_back(a);
    }
    s.workspace = field<LONG>(o, "workspace", WKS_NONE);
    s.fullscreen = field<bool>(o, "fullscreen", false);
    s.above = field<bool>(o, "above", false);
    return s;
}

// `w` must be an element of `list` itself, since it is told from the others by address. Minimized
// windows do not count: with stackings 3, 5 and 7, the window at 5 is on top when 7 is minimized.
// Equal stackings and a lone window pass both ways.
bool on_top(const ShellList& list, const ShellWindow& w, bool top) {
    for (const ShellWindow& other : list.windows) {
        if (other.window.minimized || &other == &w) continue;
        if (top ? other.stacking > w.stacking : other.stacking < w.stacking) return false;
    }
    return true;
}

// The bound is inclusive: with a slack of 32, a wanted 800 accepts 768 to 832; a slack of 0
// accepts only 800.
bool near(LONG now, LONG wanted, LONG slack) { return std::labs(now - wanted) <= slack; }

}  // namespace

ULONG shell_handle(unsigned long xid, std::string_view id) {
    if (xid != 0) return static_cast<ULONG>(xid);
    // The id is copied to a string because strtoull needs a terminating null, which a string_view
    // does not promise.
    ULONG low = all_digits(id)
                    ? static_cast<ULONG>(std::strtoull(std::string(id).c_str(), nullptr, 10))
                    : desktop_text_hash(id);
    return desktop_handle(kShellHandles, low);
}

bool shell_list_parse(std::string_view json, ShellList* out) {
    // With exceptions turned off, malformed text gives a discarded value, which fails the
    // is_object test below.
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (!doc.is_object() || !doc.contains("windows") || !doc["windows"].is_array()) return false;
    try {
        // The list is built apart and moved out only at the end, so `out` is unchanged when false
        // is returned.
        ShellList list;
        const nlohmann::json& screen = doc.value("screen", nlohmann::json::object());
        list.screenWidth = field<LONG>(screen, "width", 0);
        list.screenHeight = field<LONG>(screen, "height", 0);
        list.workspaces = field<LONG>(doc, "workspaces", 0);
        for (const nlohmann::json& o : doc["windows"]) {
            if (!o.is_object()) continue;
            ShellWindow w = read_window(o);
            // A window without an id could not be acted on, and no title
            // is that long: such a list is not the desktop's.
            if (w.id.empty() || w.window.title.size() > kLongestTitle) return false;
            list.windows.push_back(std::move(w));
        }
        *out = std::move(list);
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

// The pointer leads into `list.windows`, so it is valid only while that list lives and is not
// modified.
const ShellWindow* shell_list_find(const ShellList& list, ULONG handle) {
    for (const ShellWindow& w : list.windows) {
        if (w.window.handle == handle) return &w;
    }
    return nullptr;
}

// shell_change calls this with no slack to see whether there is anything to do, then with some
// slack to prove the change. Flags not tested here, such as DESKTOP_SHOW, do not affect the
// result.
bool shell_request_shows(const ShellList& now, const DesktopRequest& r, LONG slack) {
    const ShellWindow* s = shell_list_find(now, r.handle);
    if (s == nullptr) return false;
    const DesktopWindow& w = s->window;
    unsigned c = r.changes;
    if ((c & DESKTOP_MINIMIZE) && !w.minimized) return false;
    if ((c & DESKTOP_MAXIMIZE) && !w.maximized) return false;
    // A maximized window is shown maximized, as in PM: never also minimized.
    bool unminimizes = c & (DESKTOP_RESTORE | DESKTOP_UNMINIMIZE | DESKTOP_MAXIMIZE);
    if (unminimizes && !(c & DESKTOP_MINIMIZE) && w.minimized) return false;
    // Restore together with maximize ends maximized, so only a restore alone demands that the
    // window is not.
    if ((c & DESKTOP_RESTORE) && !(c & DESKTOP_MAXIMIZE) && w.maximized) return false;
    // The position must match exactly; the slack is for sizes only.
    if ((c & DESKTOP_MOVE) && (w.left != r.left || w.top != r.top)) return false;
    if ((c & DESKTOP_SIZE) && (!near(w.width, r.width, slack) || !near(w.height, r.height, slack)))
        return false;
    if ((c & DESKTOP_RAISE) && !on_top(now, *s, true)) return false;
    if ((c & DESKTOP_LOWER) && !on_top(now, *s, false)) return false;
    return true;
}

}  // namespace taskherd::shell
