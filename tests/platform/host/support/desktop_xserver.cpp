// The private X desktop of the desktop tests: Xvfb, a window manager and
// clients as child processes, and readings through xprop and xwininfo.
#include "desktop_xserver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Everything the child needs is built before fork: a child of a threaded
// process must not allocate before it execs.
pid_t start_child(const std::vector<std::string>& argv,
                  const std::map<std::string, std::string>& env, int keepFd,
                  const std::string& log) {
    // Variables that `env` also names are left out of the inherited ones, so that the child sees
    // one value for each: "DISPLAY=:0" is cut at the '=' and dropped when `env` has DISPLAY.
    std::vector<std::string> vars;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string var = *e;
        if (env.count(var.substr(0, var.find('='))) == 0) vars.push_back(var);
    }
    for (const auto& [k, v] : env) vars.push_back(k + "=" + v);
    // These are pointers into the strings of `vars`, so nothing may be added to `vars` from here
    // on. Both arrays end with a null pointer, as exec requires.
    std::vector<char*> envp;
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid != 0) return pid;
    // A test that dies before its teardown still takes its desktop with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The child leads a process group of its own, so that stop_children can also reach the
    // processes it starts by signalling -pid.
    setpgid(0, 0);
    int null = open("/dev/null", O_RDWR);
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(null, 0);
    dup2(out, 1);
    dup2(out, 2);
    // Inherited descriptors would keep pipes and sockets of the test open in the child. Only
    // `keepFd` stays, such as the pipe Xvfb writes its display number to; -1 keeps none.
    for (int fd = 3; fd < 256; ++fd) {
        if (fd != keepFd) close(fd);
    }
    execvpe(args[0], args.data(), envp.data());
    // Reached only when exec failed; 127 is the shell's code for a command not found. _exit leaves
    // out the exit handlers and stream buffers copied from the parent.
    _exit(127);
}

namespace {

// Returns the rest of the line after the first `key`, leading blank included: "Width: 640" with
// the key "Width:" gives " 640". Without the key it is empty, which the number conversions of the
// callers read as 0.
std::string field_after(const std::string& text, const std::string& key) {
    std::size_t at = text.find(key);
    if (at == std::string::npos) return "";
    std::size_t end = text.find('\n', at);
    return text.substr(at + key.size(), end - at - key.size());
}

// Reads the display number Xvfb writes to its -displayfd pipe.
bool read_display(int fd, std::string* out) {
    std::string got;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The number may arrive in pieces, so reading goes on until its newline: "99\n" becomes ":99".
    // Each poll waits 100 ms at most, which keeps the deadline checked while nothing arrives.
    while (got.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[32];
        ssize_t n = read(fd, buf, sizeof buf);
        // End of file means that no writer is left, so the server has ended and waiting longer is
        // useless.
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    if (got.find('\n') == std::string::npos) return false;
    *out = ":" + got.substr(0, got.find('\n'));
    return true;
}

}  // namespace

// The check runs at least once, even with `ms` at 0, and the time is looked at only between
// checks: one that blocks makes the wait longer than `ms`.
bool eventually(const std::function<bool()>& check, int ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (check()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The name goes into a shell command unquoted, so it must be a plain program name.
bool have_program(const std::string& program) {
    std::string cmd = "command -v " + program + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Each failed try stops its children, so the next one begins with an empty list, while all tries
// share one `home`. That directory stays after a failure until stop() removes it.
bool XDesktop::start(const std::string& wm, std::string* error) {
    char dir[] = "/tmp/taskherd_desktop_XXXXXX";
    if (mkdtemp(dir) == nullptr) return false;
    home = dir;
    // A display that another program takes from us at the same moment (it
    // happens on a busy machine: its server ends, or its socket goes) is
    // given up for another.
    for (int tries = 0; tries < 3; ++tries) {
        bool again = false;
        if (start_once(wm, error, &again)) return true;
        stop_children(&children);
        if (!again) return false;
    }
    return false;
}

// A client that connects and reads the root window proves more than a display number does: the
// server accepts connections.
bool XDesktop::serving() {
    return std::system(("xprop -display " + display + " -root >/dev/null 2>&1").c_str()) == 0;
}

// Starts the server, then the session bus if the manager needs one, then the manager, and last a
// probe window that shows it at work. A failure leaves the processes in `children` for start() to
// stop, and `again` is set only where another display may help.
bool XDesktop::start_once(const std::string& wm, std::string* error, bool* again) {
    if (!start_server() || !eventually([this] { return serving(); }, 5000)) {
        *error = "Xvfb did not serve a display";
        *again = true;
        return false;
    }
    if (wm.empty()) return true;
    std::map<std::string, std::string> env = private_environment();
    if (wm == "xfwm4" && !start_session_bus(&env)) {
        *error = "dbus-daemon did not start its session bus";
        return false;
    }
    // KWin composites with the software renderer unless told not to: slow on two cores.
    if (wm == "kwin_x11") env["KWIN_COMPOSE"] = "N";
    std::vector<std::string> argv = window_manager_command(wm);
    wmLog = home + "/wm.log";
    pid_t wmPid = start_child(argv, env, -1, wmLog);
    children.push_back(wmPid);
    bool ended = false;
    // xmonad as it comes announces nothing: only its managing the probe shows it.
    bool ewmh = wm != "xmonad";
    // The wait also stops when the manager has ended, so a true result alone does not mean
    // success; `ended` is looked at as well below.
    bool managed = eventually(
        [&] {
            // A manager that ended will not announce itself.
            ended = ended || waitpid(wmPid, nullptr, WNOHANG) != 0;
            if (ended || !ewmh) return true;
            // The root's property names a window, and that window must name itself in the same
            // property; a leftover on the root alone does not pass. From "window id # 0x200011"
            // the id taken is "0x200011".
            std::string root = run("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null");
            std::size_t hash = root.find("# 0x");
            if (hash == std::string::npos) return false;
            std::string id = root.substr(hash + 2);
            id = id.substr(0, id.find_first_of(" \n,"));
            std::string self = run("xprop -id " + id + " _NET_SUPPORTING_WM_CHECK 2>/dev/null");
            return self.find("# " + id) != std::string::npos;
        },
        20000);
    if (!managed || ended) {
        // A manager that ended at once lost its display; one that runs and
        // says nothing will not do better on another.
        *again = ended;
        *error = wm + " did not set _NET_SUPPORTING_WM_CHECK on " + display +
                 (ended ? " (ended)" : " (running)") + ":\n" + run("tail -20 " + wmLog);
        return false;
    }
    // A probe mapped before the window manager redirects the root stays
    // unmanaged; the next one is taken.
    for (int tries = 0; tries < 3; ++tries) {
        pid_t pid = spawn({probe, "-title", "probe"});
        // A manager that keeps a window list shows the probe through wmctrl; for xmonad the
        // WM_STATE that it sets on the probe has to do.
        bool taken = ewmh ? wait_window("probe", 5000) != 0 : normal_state("probe", 5000);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        // spawn() put the probe last in the list. It is already reaped, so its number must not
        // stay there.
        children.pop_back();
        if (taken) return true;
    }
    *error = wm + " did not manage a window on " + display;
    return false;
}

// Ends the children from the newest back to index `kept` and leaves the first `kept` entries
// alone. All are signalled before the first is waited for, so they shut down side by side.
void stop_children(std::vector<pid_t>* children, std::size_t kept) {
    // Only children still running are signalled: the number of one already
    // reaped (a test may wait for a client itself) can name another process,
    // or another process group, by now.
    std::vector<pid_t> running;
    for (std::size_t i = children->size(); i > kept; --i) {
        pid_t pid = (*children)[i - 1];
        if (waitpid(pid, nullptr, WNOHANG) == 0) running.push_back(pid);
    }
    for (pid_t pid : running) {
        // The group takes in what the child started; the child itself is signalled too, in case it
        // has not yet moved to its own group.
        kill(-pid, SIGTERM);
        kill(pid, SIGTERM);
    }
    for (pid_t pid : running) {
        // waitpid also reaps the child once it ends. After 2 seconds it is killed, and then the
        // wait may block, as SIGKILL cannot be ignored.
        bool gone = eventually([pid] { return waitpid(pid, nullptr, WNOHANG) != 0; }, 2000);
        if (!gone) {
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // Without the test, a `kept` above the size would add entries of 0, and a signal to process 0
    // goes to the caller's own group.
    if (children->size() > kept) children->resize(kept);
}

// Can be called again: the list and `home` are empty after the first call. The error code keeps
// remove_all from throwing over a file it cannot remove.
void XDesktop::stop() {
    // Clients first, the server last.
    stop_children(&children);
    wmLog.clear();
    std::error_code ignored;
    if (!home.empty()) std::filesystem::remove_all(home, ignored);
    home.clear();
}

// Xvfb picks a free display number itself and writes it to the pipe's write end, the one
// descriptor start_child keeps open for it.
bool XDesktop::start_server() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    // Without -noreset the server starts over whenever its last client leaves,
    // and a client that connects just then is refused.
    std::vector<std::string> xvfb = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                     "-screen",   "0",          "1024x768x24",
                                     "-nolisten", "tcp",        "-noreset"};
    children.push_back(start_child(xvfb, {}, fds[1]));
    // Our copy must be closed before reading, or the pipe would never report end of file when Xvfb
    // ends without writing a number.
    close(fds[1]);
    bool ok = read_display(fds[0], &display);
    close(fds[0]);
    return ok;
}

std::map<std::string, std::string> XDesktop::private_environment() const {
    std::string run = home + "/run";
    // Called for every client; from the second call on the directory exists and mkdir simply
    // fails. Mode 0700 is what a runtime directory must have.
    mkdir(run.c_str(), 0700);
    // The bus address "disabled:" names no transport, so a client fails to connect instead of
    // reaching the bus of whoever runs the tests.
    return {{"DISPLAY", display},
            {"HOME", home},
            {"XDG_CONFIG_HOME", home + "/config"},
            {"XDG_CACHE_HOME", home + "/cache"},
            {"XDG_DATA_HOME", home + "/data"},
            {"XDG_RUNTIME_DIR", run},
            {"MESA_SHADER_CACHE_DISABLE", "true"},
            {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
}

// xfwm4 reads its settings from xfconfd, which only a session bus starts.
bool XDesktop::start_session_bus(std::map<std::string, std::string>* env) {
    // Only the caller's map gets the new address. Clients started by spawn() build their
    // environment afresh and still have the bus disabled, unless the test passes an address.
    std::string socket = home + "/bus";
    children.push_back(start_child(
        {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + socket},
        *env, -1));
    (*env)["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + socket;
    // The daemon creates the socket file when it begins to listen; a manager started earlier could
    // find no bus.
    return eventually([&socket] { return access(socket.c_str(), F_OK) == 0; }, 5000);
}

std::vector<std::string> XDesktop::window_manager_command(const std::string& wm) const {
    if (wm == "openbox") return {wm, "--sm-disable"};
    if (wm == "mutter") return {wm, "--x11", "--replace"};
    if (wm == "marco") return {wm, "--replace"};
    if (wm == "compiz") return {wm, "--replace", "--sm-disable"};
    if (wm == "i3") {
        // Without a configuration of its own i3 starts its bar and its setup wizard.
        std::string config = home + "/i3.config";
        // The unnamed stream is destroyed at the end of the statement, so the file is written out
        // before i3 reads it.
        std::ofstream(config) << "font pango:monospace 8\n";
        return {wm, "-c", config};
    }
    return {wm};
}

pid_t XDesktop::spawn(const std::vector<std::string>& argv,
                      const std::map<std::string, std::string>& env) {
    // The caller's variables win over the private ones, and start_child lets both win over the
    // inherited ones.
    std::map<std::string, std::string> all = private_environment();
    for (const auto& [k, v] : env) all[k] = v;
    pid_t pid = start_child(argv, all, -1);
    children.push_back(pid);
    return pid;
}

// Returns only standard output. A command that fails to start and one that prints nothing both
// give "", and the exit code is dropped.
std::string output_of(const std::string& command) {
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return "";
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    return out;
}

// The assignment holds for the first simple command only: a later one, after a pipe or a
// semicolon, does not get this DISPLAY from it.
std::string XDesktop::run(const std::string& command) {
    return output_of("DISPLAY=" + display + " " + command);
}

std::string XDesktop::xprop(unsigned long w, const std::string& properties) {
    return run("xprop -id " + std::to_string(w) + " " + properties + " 2>/dev/null");
}

// Returns the first listed window whose title equals `title` in full, or 0 when the time is up.
unsigned long XDesktop::wait_window(const std::string& title, int ms) {
    unsigned long found = 0;
    eventually(
        [&] {
            std::string list = run("wmctrl -l 2>/dev/null");
            std::istringstream in(list);
            for (std::string line; std::getline(in, line);) {
                // "0x00c00003  0 host title"
                std::istringstream fields(line);
                std::string id, desk, host;
                fields >> id >> desk >> host;
                std::string rest;
                std::getline(fields, rest);
                // Reading the host stops before the blank that follows it, so exactly that one is
                // removed; further blanks belong to the title.
                if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
                if (rest == title) {
                    found = std::strtoul(id.c_str(), nullptr, 16);
                    return true;
                }
            }
            return false;
        },
        ms);
    return found;
}

// xwininfo finds a window by title whether or not it is managed, so the proof is WM_STATE, which a
// window manager sets. The title stands in single quotes in the command and must not contain one.
bool XDesktop::normal_state(const std::string& title, int ms) {
    return eventually(
        [&] {
            std::string info = run("xwininfo -name '" + title + "' 2>/dev/null");
            std::size_t at = info.find("Window id: ");
            if (at == std::string::npos) return false;
            std::string id = info.substr(at + 11, info.find(' ', at + 11) - at - 11);
            return xprop(std::strtoul(id.c_str(), nullptr, 16), "WM_STATE").find("Normal") !=
                   std::string::npos;
        },
        ms);
}

// The third column of `wmctrl -lp` is the process id the client itself put on its window. A
// program that sets none, or whose window belongs to a child process, is not found, and the result
// is 0.
unsigned long XDesktop::wait_window_of(pid_t pid, int ms) {
    unsigned long found = 0;
    eventually(
        [&] {
            std::istringstream in(run("wmctrl -lp 2>/dev/null"));
            for (std::string line; std::getline(in, line);) {
                std::istringstream fields(line);
                std::string id, desk;
                long owner = 0;
                fields >> id >> desk >> owner;
                if (owner == pid) {
                    found = std::strtoul(id.c_str(), nullptr, 16);
                    return true;
                }
            }
            return false;
        },
        ms);
    return found;
}

// The position is that of window `w` on the screen, without the manager's frame; the frame's
// widths come separately, in the property's order of left, right, top, bottom. For a window that
// is gone the position and size read as 0.
XGeometry geometry_of(XDesktop& d, unsigned long w) {
    XGeometry g;
    std::string info = d.run("xwininfo -id " + std::to_string(w) + " 2>/dev/null");
    g.x = std::atol(field_after(info, "Absolute upper-left X:").c_str());
    g.y = std::atol(field_after(info, "Absolute upper-left Y:").c_str());
    g.width = std::atol(field_after(info, "Width:").c_str());
    g.height = std::atol(field_after(info, "Height:").c_str());
    g.viewable = field_after(info, "Map State:").find("IsViewable") != std::string::npos;
    std::string extents = field_after(d.xprop(w, "_NET_FRAME_EXTENTS"), " = ");
    std::sscanf(extents.c_str(), "%ld, %ld, %ld, %ld", &g.left, &g.right, &g.top, &g.bottom);
    return g;
}

// Climbs from parent to parent up to the direct child of the root, which is the frame if the
// manager put the window in one, and otherwise the window itself. With client, frame and root, the
// first round moves to the frame and the second returns it. More than 8 levels give 0.
unsigned long frame_of(XDesktop& d, unsigned long w) {
    for (int depth = 0; depth < 8; ++depth) {
        std::string tree = d.run("xwininfo -tree -id " + std::to_string(w) + " 2>/dev/null");
        unsigned long root =
            std::strtoul(field_after(tree, "Root window id:").c_str(), nullptr, 16);
        unsigned long parent =
            std::strtoul(field_after(tree, "Parent window id:").c_str(), nullptr, 16);
        if (parent == 0 || parent == root) return w;
        w = parent;
    }
    return 0;
}

// xwininfo lists the root's children from the top down, and that order is kept. Where a manager
// frames its windows these are the frames, so a client's id has to go through frame_of before it
// is looked up here.
std::vector<unsigned long> stacking_top_first(XDesktop& d) {
    std::istringstream in(d.run("xwininfo -root -children 2>/dev/null"));
    std::vector<unsigned long> out;
    bool listing = false;
    for (std::string line; std::getline(in, line);) {
        if (line.find("children:") != std::string::npos) listing = true;
        std::size_t at = line.find("0x");
        // A child's line begins with its id after the indent; an id further along a line does not
        // count.
        if (listing && at != std::string::npos && line.find_first_not_of(' ') == at) {
            out.push_back(std::strtoul(line.c_str() + at, nullptr, 16));
        }
    }
    return out;
}
