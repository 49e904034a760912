// The host backend: the Linux machine itself. Not served yet; starting it
// names the way to a simulated system instead.
#include <cstdio>

#include "platform/backend.h"

namespace {

int host_start(int, char**) {
    std::fputs("taskherd: the Linux host is not supported yet; set TASKHERD_SYSTEM to the path "
               "of a simulated system file\n",
               stderr);
    return 1;
}

}  // namespace

const PlatformBackend host_backend = {.name = "host", .start = host_start};
