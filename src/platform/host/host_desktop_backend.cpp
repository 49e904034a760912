// The desktop half of the host backend: not served yet.
#include "platform/host/host_parts.h"

void host_desktop_fill(PlatformBackend&) {}

bool host_display_available() { return false; }
