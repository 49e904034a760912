// A private X desktop for one test: Xvfb on a display number it picks, a
// window manager, and the clients the test starts, all stopped at the end.
// State is read back through the X utilities (xprop, xwininfo), not through
// the code under test.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

struct XDesktop {
    std::string probe;  // a client program that opens a window titled "probe"

    std::string display;  // ":N"
    std::string home;     // private HOME and XDG directories of the desktop's programs
    std::vector<pid_t> children;
    std::string wmLog;  // the window manager's output, shown when it fails to start

    // Starts Xvfb and `wm` ("" for none) and waits until the window manager
    // owns _NET_SUPPORTING_WM_CHECK (but xmonad, which announces nothing) and
    // manages a probe window (it announces itself before it takes new
    // windows). False with `error` set on failure.
    bool start(const std::string& wm, std::string* error);
    void stop();
    ~XDesktop() { stop(); }

    // Starts a program on this display; its output goes to /dev/null.
    pid_t spawn(const std::vector<std::string>& argv,
                const std::map<std::string, std::string>& env = {});
    // The client window titled `title` (xprop's _NET_WM_NAME or WM_NAME),
    // once it is managed; 0 after the deadline.
    unsigned long wait_window(const std::string& title, int ms = 8000);
    // True once the window named `title` (xwininfo -name) is in the normal
    // state: managed, also by a manager without EWMH.
    bool normal_state(const std::string& title, int ms = 8000);
    // The client window whose wmctrl pid is `pid`; 0 after the deadline.
    unsigned long wait_window_of(pid_t pid, int ms = 8000);
    // What `command` prints, run by sh with DISPLAY set.
    std::string run(const std::string& command);
    std::string xprop(unsigned long w, const std::string& properties);

private:
    // Starts Xvfb and reads the display number it chose.
    bool start_server();
    // True when the display answers.
    bool serving();
    // One attempt of start(); `again` tells whether another may succeed.
    bool start_once(const std::string& wm, std::string* error, bool* again);
    std::map<std::string, std::string> private_environment() const;
    bool start_session_bus(std::map<std::string, std::string>* env);
    std::vector<std::string> window_manager_command(const std::string& wm) const;
};

// A window's geometry as xwininfo and _NET_FRAME_EXTENTS give it.
struct XGeometry {
    long x = 0, y = 0, width = 0, height = 0;  // the client, root coordinates
    long left = 0, right = 0, top = 0, bottom = 0;
    bool viewable = false;
};
XGeometry geometry_of(XDesktop& d, unsigned long w);

// The top-level window that holds client `w` (its frame), read with xwininfo.
unsigned long frame_of(XDesktop& d, unsigned long w);
// The top-level windows from the top of the stacking order down, as the
// server stacks them (xwininfo -root -children).
std::vector<unsigned long> stacking_top_first(XDesktop& d);

// Starts `argv` in a process group of its own, with `env` over this
// process's environment, its output in `log`, and no descriptor of ours but
// `keepFd` (-1: none); it dies with the test.
pid_t start_child(const std::vector<std::string>& argv,
                  const std::map<std::string, std::string>& env, int keepFd,
                  const std::string& log = "/dev/null");

// What `command` prints on stdout, run by sh.
std::string output_of(const std::string& command);

// Ends the children after the first `kept`, the last started first (SIGTERM
// to each one's group, SIGKILL after two seconds), by pid, and reaps them.
void stop_children(std::vector<pid_t>* children, std::size_t kept = 0);

// Asks `check` until it holds or `ms` pass.
bool eventually(const std::function<bool()>& check, int ms = 4000);

// True when `program` is on PATH. Where it is not, a test skips with a
// message; in CI (CI set) it fails, as CI installs every package.
bool have_program(const std::string& program);
#define REQUIRE_PROGRAMS(...)                                                     \
    do {                                                                          \
        for (const char* p : {__VA_ARGS__}) {                                     \
            if (have_program(p)) continue;                                        \
            if (std::getenv("CI") != nullptr) FAIL() << p << " is not installed"; \
            GTEST_SKIP() << p << " is not installed (scripts/install-deps.sh)";   \
        }                                                                         \
    } while (0)
