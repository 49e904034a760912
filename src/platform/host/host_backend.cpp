// The host backend: the Linux machine itself. Its processes come from /proc
// and are signalled for real (host_process_*.cpp); its window list is the
// desktop's (host_desktop_*.cpp on the desktop interface).
#include "platform/backend.h"
#include "platform/host/host_parts.h"

namespace {

PlatformBackend make_host_backend() {
    PlatformBackend b;
    b.name = "host";
    host_process_fill(b);
    host_desktop_fill(b);
    return b;
}

}  // namespace

const PlatformBackend host_backend = make_host_backend();
