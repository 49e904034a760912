// A private Wayland desktop for one test: sway (as an unprivileged user, as
// it insists) or weston, headless, with its own runtime directory, home and
// cache, and the clients the test starts, all stopped at the end. sway's
// state is read back with swaymsg, not through the code under test.
#pragma once

#include <sys/types.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

struct WaylandDesktop {
    std::string root;        // the private directory of everything below
    std::string runtimeDir;  // XDG_RUNTIME_DIR, with the compositor's socket
    std::string socket;      // WAYLAND_DISPLAY
    std::string swaySock;    // sway's IPC socket; "" under weston
    std::vector<pid_t> children;

    // Starts the compositor and waits until it answers. False with `error`.
    bool start_sway(std::string* error);
    bool start_weston(std::string* error);
    // Another wlroots compositor (labwc, wayfire, cage): `argv`, headless.
    bool start_wlroots(const std::vector<std::string>& argv, std::string* error);
    void stop();
    ~WaylandDesktop() { stop(); }

    // What a client or the tool needs to find this desktop (no DISPLAY).
    std::map<std::string, std::string> env(bool withIpc = true) const;
    // Starts a client on this desktop; its output goes to /dev/null.
    pid_t spawn(const std::vector<std::string>& argv,
                const std::map<std::string, std::string>& extra = {});
    // What `command` prints on stdout, run by sh with env() set.
    std::string run(const std::string& command, bool withIpc = true);

    // swaymsg -t get_tree, parsed.
    nlohmann::json tree();
    // The view whose "pid" is `pid` in a fresh tree, with the name of its
    // workspace added as "workspace"; null when it is not there.
    nlohmann::json view_of(pid_t pid);
    // True when that view exists and has the focus.
    bool focused(pid_t pid);
    // The same, once the view is mapped and laid out; null after the deadline.
    nlohmann::json wait_view(pid_t pid, int ms = 8000);
};

// A foot terminal titled `title` running `command` on `desktop`; its pid.
pid_t start_foot(WaylandDesktop& desktop, const std::string& title,
                 const std::vector<std::string>& command = {"sleep", "600"});
