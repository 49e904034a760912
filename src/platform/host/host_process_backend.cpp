// The process half of the host backend. Not served yet: starting it names the
// way to a simulated system instead.
#include <cstdio>

#include "platform/host/host_parts.h"

namespace {

int host_start(int, char**) {
    std::fputs("taskherd: the Linux host is not supported yet; set TASKHERD_SYSTEM to the path "
               "of a simulated system file\n",
               stderr);
    return 1;
}

}  // namespace

void host_process_fill(PlatformBackend& backend) { backend.start = host_start; }
