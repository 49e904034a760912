// The foreign-toplevel protocol's interface tables as wayland-scanner wrote
// them, compiled as C++ after the header so that they keep external linkage.
#include "wlr-foreign-toplevel-client.h"

// The generated definitions carry a visibility attribute that the header's
// earlier declarations lack; GCC then keeps the declared one and says so.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
#include "wlr-foreign-toplevel-protocol.c"
#pragma GCC diagnostic pop
