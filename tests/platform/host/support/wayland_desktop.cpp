// The private Wayland desktops of the Wayland tests: a compositor and its
// clients as child processes, in a directory of their own.
#include "wayland_desktop.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "desktop_xserver.h"

namespace {

// sway refuses root; this is the unprivileged "nobody" of Debian.
constexpr uid_t kSwayUser = 65534;

// Counts the desktops made in this process, so that two alive at once, as when a test starts a
// second sway, never share a directory.
std::atomic<int> desktopsMade{0};

// The process id and the counter make the name: process 4242 gets /tmp/taskherd_wl_4242_0, then
// /tmp/taskherd_wl_4242_1. A directory left under the same name by an earlier process is removed
// first.
std::string make_root() {
    std::string dir =
        "/tmp/taskherd_wl_" + std::to_string(getpid()) + "_" + std::to_string(desktopsMade++);
    std::filesystem::remove_all(dir);
    // The empty suffix comes first because it makes the root itself, which the other three need as
    // their parent.
    for (const char* sub : {"", "/run", "/home", "/cache"}) mkdir((dir + sub).c_str(), 0700);
    // The root stays with the caller, but sway's user must be able to pass through it to reach its
    // own directories and the config.
    chmod(dir.c_str(), 0755);
    return dir;
}

// Walks the tree depth first and copies out each node that has a "pid". The workspace name is
// handed down: below a workspace node named "1", every view gets "1" until another workspace node
// replaces it.
void collect(nlohmann::json& node, const std::string& workspace, std::vector<nlohmann::json>* out) {
    std::string ws = node.value("type", "") == "workspace" ? node.value("name", "") : workspace;
    if (node.contains("pid")) {
        nlohmann::json v = node;
        v["workspace"] = ws;
        out->push_back(v);
    }
    for (const char* key : {"nodes", "floating_nodes"}) {
        if (node.contains(key)) {
            for (auto& child : node[key]) collect(child, ws, out);
        }
    }
}

}  // namespace

bool WaylandDesktop::start_sway(std::string* error) {
    root = make_root();
    runtimeDir = root + "/run";
    for (const char* sub : {"/run", "/home", "/cache"}) {
        // Giving files to another user takes root's rights, so without them the start ends here,
        // before any process exists.
        if (chown((root + sub).c_str(), kSwayUser, kSwayUser) != 0) {
            *error = "cannot hand " + root + sub + " to uid 65534";
            return false;
        }
    }
    std::ofstream(root + "/config") << "xwayland disable\n";
    // Readable for sway's user whatever umask the test runs under.
    chmod((root + "/config").c_str(), 0644);
    std::map<std::string, std::string> env = {
        {"XDG_RUNTIME_DIR", runtimeDir},       {"HOME", root + "/home"},
        {"XDG_CACHE_HOME", root + "/cache"},   {"WLR_BACKENDS", "headless"},
        {"WLR_LIBINPUT_NO_DEVICES", "1"},      {"WLR_RENDERER", "pixman"},
        {"MESA_SHADER_CACHE_DISABLE", "true"}, {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
    // sway binds its IPC socket where SWAYSOCK says, when it is set.
    swaySock = runtimeDir + "/sway-ipc.sock";
    env["SWAYSOCK"] = swaySock;
    std::string uid = std::to_string(kSwayUser);
    // setpriv replaces itself with sway, so the recorded pid is sway's own. It goes in first, and
    // tests rely on children.front() being the compositor.
    children.push_back(start_child({"setpriv", "--reuid=" + uid, "--regid=" + uid, "--clear-groups",
                                    "sway", "-c", root + "/config"},
                                   env, -1, root + "/sway.log"));
    socket = "wayland-1";
    bool up = eventually(
        [this] {
            std::string ask = "SWAYSOCK=" + swaySock + " swaymsg -t get_version >/dev/null 2>&1";
            return std::system(ask.c_str()) == 0;
        },
        10000);
    if (!up) *error = "sway did not answer:\n" + run("tail -20 " + root + "/sway.log");
    return up;
}

bool WaylandDesktop::start_weston(std::string* error) {
    root = make_root();
    runtimeDir = root + "/run";
    // The name is chosen here and passed to weston, so run() can use it from the first poll on.
    socket = "taskherd-weston";
    std::map<std::string, std::string> env = {{"XDG_RUNTIME_DIR", runtimeDir},
                                              {"HOME", root + "/home"},
                                              {"XDG_CACHE_HOME", root + "/cache"},
                                              {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
    children.push_back(start_child(
        {"weston", "--backend=headless-backend.so", "--socket=" + socket, "--idle-time=0"}, env, -1,
        root + "/weston.log"));
    // "up" is printed only when wayland-info exits with 0, that is, when a client could really
    // connect.
    bool up = eventually(
        [this] { return run("wayland-info >/dev/null 2>&1 && echo up") == "up\n"; }, 10000);
    if (!up) *error = "weston did not answer:\n" + run("tail -20 " + root + "/weston.log");
    return up;
}

bool WaylandDesktop::start_wlroots(const std::vector<std::string>& argv, std::string* error) {
    root = make_root();
    runtimeDir = root + "/run";
    std::map<std::string, std::string> env = {{"XDG_RUNTIME_DIR", runtimeDir},
                                              {"HOME", root + "/home"},
                                              {"XDG_CACHE_HOME", root + "/cache"},
                                              {"XDG_CONFIG_HOME", root + "/home"},
                                              {"WLR_BACKENDS", "headless"},
                                              {"WLR_LIBINPUT_NO_DEVICES", "1"},
                                              {"WLR_RENDERER", "pixman"},
                                              {"MESA_SHADER_CACHE_DISABLE", "true"},
                                              {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
    // Only the last part of the program's path names the log: /usr/bin/cage gives cage.log. `argv`
    // must not be empty.
    std::string log = root + "/" + std::filesystem::path(argv[0]).filename().string() + ".log";
    children.push_back(start_child(argv, env, -1, log));
    // The compositor names its socket itself, in its own runtime directory.
    bool up = eventually(
        [this] {
            for (const auto& e : std::filesystem::directory_iterator(runtimeDir)) {
                std::string name = e.path().filename().string();
                // The lock file beside the socket has the same prefix and must not be taken for
                // it.
                if (name.starts_with("wayland-") && !name.ends_with(".lock")) socket = name;
            }
            // While no socket has been found, the empty name ends the test early and no client is
            // run.
            return !socket.empty() && run("wayland-info >/dev/null 2>&1 && echo up") == "up\n";
        },
        10000);
    if (!up) *error = argv[0] + " did not answer:\n" + run("tail -20 " + log);
    return up;
}

void WaylandDesktop::stop() {
    // Clients first, the compositor last.
    stop_children(&children);
    // An empty root means never started or already stopped, so the destructor may follow an
    // explicit stop().
    if (!root.empty()) std::filesystem::remove_all(root);
    root.clear();
}

std::map<std::string, std::string> WaylandDesktop::env(bool withIpc) const {
    std::map<std::string, std::string> out = {{"XDG_RUNTIME_DIR", runtimeDir},
                                              {"WAYLAND_DISPLAY", socket},
                                              {"HOME", root + "/home"},
                                              {"XDG_CACHE_HOME", root + "/cache"}};
    // Without the IPC socket, a client sees only the Wayland display, even when the compositor is
    // sway.
    if (withIpc && !swaySock.empty()) out["SWAYSOCK"] = swaySock;
    return out;
}

pid_t WaylandDesktop::spawn(const std::vector<std::string>& argv,
                            const std::map<std::string, std::string>& extra) {
    std::map<std::string, std::string> all = env();
    // insert() keeps keys that are already there: `extra` can add variables but not replace those
    // of env().
    all.insert(extra.begin(), extra.end());
    pid_t pid = start_child(argv, all, -1);
    children.push_back(pid);
    return pid;
}

std::string WaylandDesktop::run(const std::string& command, bool withIpc) {
    // Inherited values are dropped first, so a command cannot reach the desktop the tests were
    // started from; SWAYSOCK returns only through env().
    std::string cmd = "env -u DISPLAY -u SWAYSOCK";
    for (const auto& [k, v] : env(withIpc)) cmd += " " + k + "='" + v + "'";
    // The command stands in single quotes and so must contain none itself; double quotes are fine.
    return output_of(cmd + " sh -c '" + command + "'");
}

nlohmann::json WaylandDesktop::tree() {
    // With exceptions off, output that is not JSON gives a discarded value, which view_of() treats
    // as an empty tree.
    return nlohmann::json::parse(run("swaymsg -t get_tree"), nullptr, false);
}

nlohmann::json WaylandDesktop::view_of(pid_t pid) {
    nlohmann::json t = tree();
    std::vector<nlohmann::json> views;
    if (t.is_object()) collect(t, "", &views);
    for (const nlohmann::json& v : views) {
        // If one process has several views, the first in tree order wins, tiled ones before
        // floating ones of the same parent.
        if (v.value("pid", 0) == pid) return v;
    }
    return nullptr;
}

bool WaylandDesktop::focused(pid_t pid) {
    nlohmann::json v = view_of(pid);
    // value() throws on a null, so a missing view is sorted out first.
    return v.is_object() && v.value("focused", false);
}

nlohmann::json WaylandDesktop::wait_view(pid_t pid, int ms) {
    // A new view is laid out once more after it maps: wait until its place
    // holds from one reading to the next.
    nlohmann::json found, last;
    eventually(
        [&] {
            last = found;
            found = view_of(pid);
            // Takes at least two readings. With null, A, B, B as the places read, the fourth ends
            // the wait. At the deadline the latest reading is returned as it is.
            return !found.is_null() && !last.is_null() && found["rect"] == last["rect"];
        },
        ms);
    return found;
}

pid_t start_foot(WaylandDesktop& desktop, const std::string& title,
                 const std::vector<std::string>& command) {
    // The title doubles as app id, so sway criteria such as [app_id=alpha] find the window.
    std::vector<std::string> argv = {"foot", "--title", title, "--app-id", title};
    argv.insert(argv.end(), command.begin(), command.end());
    return desktop.spawn(argv);
}
