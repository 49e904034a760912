// The core protocol's interface tables as wayland-scanner writes them from
// wayland.xml, hidden in this program: the requests we send and the
// foreign-toplevel tables refer to these, never to libwayland-client's own,
// which is opened only when needed. Compiled as C++ after the header so that
// they keep external linkage.
#include <wayland-client-protocol.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
#include "wayland-core-protocol.c"
#pragma GCC diagnostic pop
