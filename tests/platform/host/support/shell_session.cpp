// The private Wayland sessions of the KWin and GNOME Shell tests.
#include "shell_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "desktop_xserver.h"

namespace fs = std::filesystem;

namespace {

// Starts `argv` in its own process group with exactly `env`, its output
// appended to `out`, and `keepFd` (when not -1) as its descriptor 3. With
// `tied`, setpriv gives it a death signal, so that a test that dies before
// its teardown still takes its session with it.
pid_t start_child(const std::vector<std::string>& argv,
                  const std::map<std::string, std::string>& env, const std::string& out, bool tied,
                  int keepFd = -1) {
    // envp and args hold bare pointers into these strings, so each vector of strings is complete
    // before the first pointer is taken. Growing one afterwards could move its strings and leave
    // the pointers dangling.
    std::vector<std::string> vars;
    for (const auto& [k, v] : env) vars.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> all = argv;
    // setpriv replaces itself with the program, so the pid returned below is the program's own. A
    // program that cannot be run then shows as an early exit of that pid, not as -1.
    if (tied) all.insert(all.begin(), {"setpriv", "--pdeathsig", "KILL", "--"});
    std::vector<char*> args;
    for (std::string& a : all) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    // Append mode keeps the earlier output when a second compositor is started on the same log, as
    // restart_gnome does.
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    if (keepFd >= 0) posix_spawn_file_actions_adddup2(&files, keepFd, 3);
    // The file actions run in the order they were added, so descriptor 3 is in place before the
    // rest is closed: from 4 up when one is kept, from 3 up otherwise.
    posix_spawn_file_actions_addclosefrom_np(&files, keepFd >= 0 ? 4 : 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered like the child's pid, which is what lets end_child reach
    // its descendants with kill(-pid).
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &files, &attr, args.data(), envp.data()) != 0) pid = -1;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// A file that cannot be opened reads as empty text.
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A free X display number, reserved by its lock file, with a listening
// socket for Xwayland; -1 when none could be had.
int reserve_x_display(int* listenFd) {
    mkdir("/tmp/.X11-unix", 01777);
    for (int n = 140; n < 400; ++n) {
        std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        // O_EXCL lets just one process create the lock, so tests running side by side get
        // different numbers. A lock that already exists, even a stale one, makes the loop go on to
        // the next number.
        int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
        if (fd < 0) continue;
        std::string pid = std::to_string(getpid()) + "\n";
        // X lock files hold the pid right-aligned in ten columns and a newline. For pid 1234 the
        // string has 5 characters, so 10 - 4 = 6 spaces go in front and 11 bytes are written.
        pid.insert(0, 10 - std::min<std::size_t>(10, pid.size() - 1), ' ');
        (void)!write(fd, pid.data(), pid.size());
        close(fd);
        std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
        // A socket file left by an earlier server would make bind fail; the lock just taken makes
        // the name ours to remove.
        unlink(path.c_str());
        int s = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        // The socket listens before Xwayland runs, so early clients queue instead of being
        // refused. The caller owns the descriptor and must close it.
        if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(s, 16) == 0) {
            *listenFd = s;
            return n;
        }
        close(s);
        // The number is given back before the next one is tried, or its lock would stay behind
        // with nothing to remove it.
        unlink(lock.c_str());
    }
    return -1;
}

// The copy of kwin_wayland this session runs: the installed one may carry a
// file capability that a container refuses to exec, and KWin finds its own
// platform plugin only under its own name.
std::string kwin_copy(const std::string& dir) {
    std::string bin = dir + "/bin";
    fs::create_directories(bin);
    std::string copy = bin + "/kwin_wayland";
    std::error_code ec;
    // This copies the contents and permission bits but not the extended attributes, which is where
    // a file capability is stored.
    fs::copy_file("/usr/bin/kwin_wayland", copy, fs::copy_options::overwrite_existing, ec);
    return ec ? "" : copy;
}

}  // namespace

bool ShellSession::prepare(std::string* error) {
    char templ[] = "/tmp/taskherd-shell-XXXXXX";
    // mkdtemp writes the chosen name into templ, which therefore has to be a writable array.
    if (mkdtemp(templ) == nullptr) {
        *error = "no private directory";
        return false;
    }
    dir = templ;
    // mkdir creates one level at a time, so a parent must stand before its children in this list.
    for (const char* sub : {"/run", "/home", "/home/.cache", "/home/.config"}) {
        mkdir((dir + sub).c_str(), 0700);
    }
    log = dir + "/compositor.log";
    // The bus comes last because its socket, its log and its environment all depend on dir.
    return start_bus("session", &busAddress, error);
}

bool ShellSession::start_bus(const std::string& name, std::string* address, std::string* error) {
    std::string path = dir + "/run/" + name + "-bus";
    *address = "unix:path=" + path;
    // The address is stored before env() is called, so the daemon and the services it activates
    // see it too. With --nofork the daemon stays our direct child and can be ended and reaped by
    // pid.
    children.push_back(
        start_child({"dbus-daemon", "--session", "--nofork", "--address=" + *address}, env(),
                    dir + "/" + name + "-bus.log", true));
    if (eventually([&path] { return access(path.c_str(), F_OK) == 0; }, 5000)) return true;
    *error = "dbus-daemon did not start";
    return false;
}

// Built anew from the fields at each call, so a child sees only what was set before it started:
// the session bus, for one, starts without WAYLAND_DISPLAY. Of this process's own environment only
// PATH is passed on.
std::map<std::string, std::string> ShellSession::env() const {
    std::map<std::string, std::string> e = {
        {"PATH", std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin"},
        {"HOME", dir + "/home"},
        {"XDG_RUNTIME_DIR", dir + "/run"},
        {"XDG_CACHE_HOME", dir + "/home/.cache"},
        {"XDG_CONFIG_HOME", dir + "/home/.config"},
        {"XDG_DATA_HOME", dir + "/home/.local/share"},
        {"MESA_SHADER_CACHE_DISABLE", "true"},
        {"GSETTINGS_BACKEND", "keyfile"},
        {"LANG", "C.UTF-8"},
        // No accessibility bus: its launcher leaves the session's process
        // group and would outlive the session.
        {"NO_AT_BRIDGE", "1"},
    };
    if (!busAddress.empty()) e["DBUS_SESSION_BUS_ADDRESS"] = busAddress;
    if (!systemBusAddress.empty()) e["DBUS_SYSTEM_BUS_ADDRESS"] = systemBusAddress;
    if (!waylandDisplay.empty()) e["WAYLAND_DISPLAY"] = waylandDisplay;
    if (!xDisplay.empty()) e["DISPLAY"] = xDisplay;
    return e;
}

bool ShellSession::start_kwin(bool xwayland, std::string* error) {
    if (!prepare(error)) return false;
    std::string kwin = kwin_copy(dir);
    if (kwin.empty()) {
        *error = "cannot copy kwin_wayland";
        return false;
    }
    waylandDisplay = "kwin-test";
    std::vector<std::string> argv = {kwin,
                                     "--virtual",
                                     "--no-lockscreen",
                                     "--no-global-shortcuts",
                                     "--no-kactivities",
                                     "--socket",
                                     waylandDisplay,
                                     "--width",
                                     "1280",
                                     "--height",
                                     "800"};
    int xFd = -1;
    if (xwayland) {
        // Kept in the object so that stop() removes the lock and the socket, also when the start
        // fails later on.
        xLockDisplay = reserve_x_display(&xFd);
        if (xLockDisplay < 0) {
            *error = "no free X display";
            return false;
        }
        xDisplay = ":" + std::to_string(xLockDisplay);
        // The descriptor is named as 3 because start_child puts keepFd there, whatever its number
        // is in this process.
        argv.insert(argv.end(),
                    {"--xwayland", "--xwayland-fd", "3", "--xwayland-display", xDisplay});
    }
    std::map<std::string, std::string> e = env();
    // Clients started later get DISPLAY through env(), but KWin is the one that provides that
    // display and must not be pointed at it.
    e.erase("DISPLAY");
    e["KWIN_COMPOSE"] = "Q";
    e["QT_QPA_PLATFORM"] = "wayland-org.kde.kwin.qpa";
    compositor = start_child(argv, e, log, true, xFd);
    children.push_back(compositor);
    // The child has its own duplicate; with ours closed, the listening socket does not outlive the
    // compositor's side.
    if (xFd >= 0) close(xFd);
    std::string socket = dir + "/run/" + waylandDisplay;
    // run() returns only text, so the command's success is turned into the word "up"; the newline
    // compared with it is the one echo adds.
    bool up = eventually(
        [&] {
            // KWin takes its bus name before its scripting interface is there.
            return access(socket.c_str(), F_OK) == 0 &&
                   run("busctl --user introspect org.kde.KWin /Scripting "
                       "org.kde.kwin.Scripting >/dev/null 2>&1 && echo up") == "up\n";
        },
        15000);
    if (!up) *error = "kwin_wayland did not start:\n" + read_text(log);
    return up;
}

bool ShellSession::install_gnome(const std::string& extension, std::string* error) {
    if (!prepare(error) || !start_bus("system", &systemBusAddress, error)) return false;
    waylandDisplay = "gnome-test";
    std::string enabled = "[]";
    if (!extension.empty()) {
        // The link's name becomes the name that is enabled: /src/foo@bar gives ['foo@bar']. The
        // path must be absolute, as a relative link target resolves from the link's own directory,
        // and must not end in a slash, which would leave filename() empty.
        fs::path to = fs::path(dir) / "home/.local/share/gnome-shell/extensions" /
                      fs::path(extension).filename();
        fs::create_directories(to.parent_path());
        fs::create_directory_symlink(extension, to);
        enabled = "['" + to.filename().string() + "']";
    }
    // With the keyfile backend from env() this lands in the session's private configuration. It
    // has to be written before launch_gnome, so that the shell finds it when it starts.
    run("gsettings set org.gnome.shell enabled-extensions \"" + enabled + "\"");
    return true;
}

bool ShellSession::launch_gnome(bool withInterface, std::string* error) {
    std::map<std::string, std::string> e = env();
    // Set in this copy only, so clients started with spawn() do not get it.
    e["XDG_CURRENT_DESKTOP"] = "GNOME";
    compositor =
        start_child({"gnome-shell", "--headless", "--wayland", "--no-x11",
                     "--wayland-display=" + waylandDisplay, "--virtual-monitor", "1280x800"},
                    e, log, true);
    children.push_back(compositor);
    std::string socket = dir + "/run/" + waylandDisplay;
    // The shell owns its name before it has loaded its extensions; the
    // Wayland socket and a listing through its D-Bus interface come last.
    bool up = eventually(
        [&] {
            if (access(socket.c_str(), F_OK) != 0) return false;
            // The first call is answered by the extension's own object and so proves that it has
            // loaded; the second needs only the shell.
            std::string probe = withInterface
                                    ? "gdbus call --session --dest org.gnome.Shell --object-path "
                                      "/org/taskherd/Windows1 --method org.taskherd.Windows1.List"
                                    : "gdbus call --session --dest org.gnome.Shell --object-path "
                                      "/org/gnome/Shell --method "
                                      "org.gnome.Shell.Extensions.ListExtensions";
            return run(probe + " >/dev/null 2>&1 && echo up") == "up\n";
        },
        20000);
    if (!up) *error = "gnome-shell did not start:\n" + read_text(log);
    return up;
}

bool ShellSession::start_gnome(const std::string& extension, std::string* error) {
    return install_gnome(extension, error) && launch_gnome(!extension.empty(), error);
}

bool ShellSession::start_gnome_only(const std::string& extension, std::string* error) {
    return install_gnome(extension, error) && launch_gnome(false, error);
}

namespace {

// Ends `pid` and its group: politely, then by force after `ms`.
void end_child(pid_t pid, int ms) {
    kill(-pid, SIGTERM);
    kill(pid, SIGTERM);
    // waitpid gives 0 while the child runs, its pid once it is reaped and -1 when there is nothing
    // left to wait for, so both of the latter end the wait.
    if (eventually([pid] { return waitpid(pid, nullptr, WNOHANG) != 0; }, ms)) return;
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    // SIGKILL cannot be ignored, so this wait may block; it removes the zombie.
    waitpid(pid, nullptr, 0);
}

}  // namespace

bool ShellSession::restart_gnome(std::string* error) {
    // Only the shell ends here. The buses, the home and the settings stay, and launch_gnome adds
    // the new shell to the children.
    end(compositor);
    // A shell that ran less than a minute leaves a mark that keeps the next
    // one from loading extensions.
    unlink((dir + "/run/gnome-shell-disable-extensions").c_str());
    // launch_gnome takes this socket as a sign of readiness, so a leftover one would count for the
    // new shell before it listens.
    unlink((dir + "/run/" + waylandDisplay).c_str());
    return launch_gnome(false, error);
}

void ShellSession::end(pid_t pid) {
    auto it = std::find(children.begin(), children.end(), pid);
    // A pid no longer in the list has been reaped and may belong to another process by now, so it
    // gets no signal.
    if (it == children.end()) return;
    children.erase(it);
    // No grace period: SIGKILL follows SIGTERM almost at once.
    end_child(pid, 0);
}

bool ShellSession::exited(pid_t pid) {
    auto it = std::find(children.begin(), children.end(), pid);
    if (it == children.end()) return true;
    if (waitpid(pid, nullptr, WNOHANG) != pid) return false;
    // Taken off the list as soon as it is reaped, which keeps end() and stop() from signalling
    // this pid later.
    children.erase(it);
    return true;
}

void ShellSession::stop() {
    // Clients first, the compositor next, the buses last.
    for (auto it = children.rbegin(); it != children.rend(); ++it) end_child(*it, 3000);
    // Clearing the list, the display number and dir makes a second stop() do nothing, as when the
    // destructor follows an explicit call.
    children.clear();
    if (xLockDisplay >= 0) {
        // The socket goes before the lock. Once the lock is gone another test may take the number,
        // and its new socket would be the one removed.
        unlink(("/tmp/.X11-unix/X" + std::to_string(xLockDisplay)).c_str());
        unlink(("/tmp/.X" + std::to_string(xLockDisplay) + "-lock").c_str());
        xLockDisplay = -1;
    }
    if (!dir.empty()) {
        // A service the session bus started may still write there a moment.
        eventually(
            [this] {
                std::error_code ec;
                fs::remove_all(dir, ec);
                return !fs::exists(dir, ec);
            },
            2000);
        dir.clear();
    }
}

void ShellSession::enter() const {
    for (const auto& [k, v] : env()) setenv(k.c_str(), v.c_str(), 1);
    // env() merely leaves DISPLAY out when there is no X display, so the value this process
    // inherited has to be removed here.
    if (xDisplay.empty()) unsetenv("DISPLAY");
}

pid_t ShellSession::spawn(const std::vector<std::string>& argv,
                          const std::map<std::string, std::string>& extra) {
    std::map<std::string, std::string> e = env();
    // Entries in `extra` win over the session's own.
    for (const auto& [k, v] : extra) e[k] = v;
    pid_t pid = start_child(argv, e, "/dev/null", true);
    children.push_back(pid);
    return pid;
}

int ShellSession::run_quietly(const std::vector<std::string>& argv) const {
    pid_t pid = start_child(argv, env(), "/dev/null", false);
    int status = -1;
    if (pid > 0) waitpid(pid, &status, 0);
    // This is the raw wait status, not the exit code: a program that exits with 1 gives 256, and
    // -1 means it was not started.
    return status;
}

std::string ShellSession::run(const std::string& command) const {
    // Standard output only, as a pipe from the command would give it.
    std::string out = dir + "/run-" + std::to_string(++runs) + ".out";
    // start_child sends both streams to `out`; the leading exec takes standard error away again
    // for the whole command.
    pid_t pid = start_child({"sh", "-c", "exec 2>/dev/null; " + command}, env(), out, false);
    if (pid > 0) waitpid(pid, nullptr, 0);
    std::string text = read_text(out);
    unlink(out.c_str());
    return text;
}

std::string ShellSession::kwin_eval(const std::string& js) {
    // The counter makes the marker unique, so a result that an earlier call left in the same log
    // is not taken for this one.
    std::string marker = "taskherd-check-" + std::to_string(++evals) + ": ";
    std::string path = dir + "/check" + std::to_string(evals) + ".js";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before KWin loads it.
    std::ofstream(path) << "function report(text) { print(\"" << marker << "\" + text); }\n" << js;
    std::string name = "check" + std::to_string(evals);
    // busctl prints the type before the value, as in "i 5"; cut keeps "5", and the next statement
    // drops the newline.
    std::string id =
        run("busctl --user call org.kde.KWin /Scripting org.kde.kwin.Scripting "
            "loadScript ss " +
            path + " " + name + " | cut -d\" \" -f2");
    id = id.substr(0, id.find('\n'));
    // The script's object is tried under /Scripting/Script5 first and, if that call fails, under
    // /5.
    run("busctl --user call org.kde.KWin /Scripting/Script" + id +
        " org.kde.kwin.Script run 2>/dev/null || busctl --user call org.kde.KWin /" + id +
        " org.kde.kwin.Script run");
    std::string found;
    eventually(
        [&] {
            std::string text = read_text(log);
            std::size_t at = text.find("js: " + marker);
            if (at == std::string::npos) return false;
            // Skips the 4 characters of "js: " and the marker. In "js: taskherd-check-1: 42" the
            // marker has 18 characters, so the result "42" starts 22 after `at`. Only the text up
            // to the first newline is returned.
            std::size_t from = at + 4 + marker.size();
            found = text.substr(from, text.find('\n', from) - from);
            return true;
        },
        3000);
    // Unloaded by name even when no result came, so that the script does not stay active during
    // later checks.
    run("busctl --user call org.kde.KWin /Scripting org.kde.kwin.Scripting unloadScript s " + name);
    return found;
}
