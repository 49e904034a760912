// Which process serves a desktop: the compositor behind $WAYLAND_DISPLAY and
// the process behind each desktop family's own interface, so that the tool
// never acts through one compositor's interface on another's display.
#pragma once

#include <sys/types.h>

#include <string>

// The pid of the peer of the connected Unix socket `fd`; 0 when unknown.
pid_t socket_peer_pid(int fd);
// The path of the socket that $WAYLAND_DISPLAY names; "" when it is unset.
std::string wayland_display_path();
// The pid of the compositor listening on $WAYLAND_DISPLAY; 0 when unknown
// or when nothing listens there.
pid_t wayland_display_pid();

// The process behind each connected desktop's interface; 0 when unknown.
namespace taskherd::sway {
pid_t compositor_pid();  // the peer of the IPC socket
}
namespace taskherd::kwin {
pid_t compositor_pid();  // the owner of org.kde.KWin
}
namespace taskherd::gnome {
pid_t compositor_pid();  // the owner of org.gnome.Shell
}
