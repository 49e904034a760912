// The compositor behind $WAYLAND_DISPLAY, by the credentials the kernel
// gives for a connection to its socket.
#include "platform/host/desktop/host_desktop_owner.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

// Finds the process at the other end of a Unix socket by asking the kernel for the peer's
// credentials. For the Wayland display it builds the socket path from the environment, connects
// just long enough to ask, and closes again; each failure on the way gives pid 0.
pid_t socket_peer_pid(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return 0;
    return peer.pid;
}

std::string wayland_display_path() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (name == nullptr || *name == '\0') return "";
    if (*name == '/') return name;
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    // For example, "wayland-0" with XDG_RUNTIME_DIR "/run/user/1000" gives
    // "/run/user/1000/wayland-0".
    return std::string(dir != nullptr ? dir : "") + "/" + name;
}

pid_t wayland_display_pid() {
    std::string path = wayland_display_path();
    sockaddr_un address{};
    // A path as long as sun_path is refused as well, which leaves room for the terminating zero.
    if (path.empty() || path.size() >= sizeof address.sun_path) return 0;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    pid_t pid = 0;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        pid = socket_peer_pid(fd);
    }
    close(fd);
    return pid;
}
