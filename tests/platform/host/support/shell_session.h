// A private Wayland session for the KWin and GNOME Shell tests: its own
// runtime directory, home, session bus (and for GNOME a system bus), the
// compositor and the clients the test starts, all ended by pid at the end.
// State is checked with the desktop's own means (a KWin script of the
// test's, the extension's list through gdbus, xprop), never through the code
// under test.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

struct ShellSession {
    std::string dir;  // everything of the session lives below it
    std::string busAddress, systemBusAddress, waylandDisplay, xDisplay;
    std::string log;  // the compositor's output
    std::vector<pid_t> children;
    pid_t compositor = -1;  // kwin_wayland or gnome-shell, among the children

    // kwin_wayland --virtual, with Xwayland on a display of its own when
    // `xwayland` is set. False with `error` set on failure.
    bool start_kwin(bool xwayland, std::string* error);
    // gnome-shell --headless with the extension directory `extension`
    // installed in the session's home and enabled (none when empty).
    bool start_gnome(const std::string& extension, std::string* error);
    // The same, but ready once the shell answers, whatever its extensions
    // do; and the shell ended and started again on the same home, as a
    // user's next login would.
    bool start_gnome_only(const std::string& extension, std::string* error);
    bool restart_gnome(std::string* error);
    void stop();
    ~ShellSession() { stop(); }

    // The session's environment, for the tool and for clients.
    std::map<std::string, std::string> env() const;
    // Sets the session's environment in this process, for calls made here.
    void enter() const;
    // Starts a client in the session; its output goes to /dev/null.
    pid_t spawn(const std::vector<std::string>& argv,
                const std::map<std::string, std::string>& extra = {});
    // Ends the client `pid` (and its process group) and reaps it.
    void end(pid_t pid);
    // True once the client `pid` has ended; it is reaped then, and only
    // here, so that no pid is signalled after the system may reuse it.
    bool exited(pid_t pid);
    // Runs `argv` in the session's environment, its output discarded, and
    // waits for it; its wait status.
    int run_quietly(const std::vector<std::string>& argv) const;
    // What `command` prints, run by sh in the session's environment.
    std::string run(const std::string& command) const;

    // KWin only: runs `js` as a script of the test's own; it hands its
    // result to `report(text)`, and this returns the text ("" when none came).
    std::string kwin_eval(const std::string& js);

private:
    bool start_bus(const std::string& name, std::string* address, std::string* error);
    bool prepare(std::string* error);
    bool launch_gnome(bool withInterface, std::string* error);
    bool install_gnome(const std::string& extension, std::string* error);
    int evals = 0;
    mutable int runs = 0;
    int xLockDisplay = -1;
};
