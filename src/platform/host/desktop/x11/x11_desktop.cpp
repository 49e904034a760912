// The X11 desktop's table of the desktop interface.
#include "platform/host/desktop/x11/x11_calls.h"
#include "platform/host/desktop/x11/x11_connection.h"
#include "platform/host/desktop/x11/x11_recent.h"

namespace taskherd::x11 {

// Binds the x11_* functions and the connection's open and close to the slots of the interface, so
// callers reach this desktop through the table alone.
const DesktopInterface desktop_interface = {
    .name = "x11",
    .connect = desktop_open,
    .disconnect =
        [] {
            // Comes before the close, so that it runs while the desktop is still open.
            forget_recent_reads();
            desktop_close();
        },
    .list = x11_list,
    .query = x11_query,
    .change = x11_change,
    .activate = x11_activate,
    .close = x11_close,
    .set_task_list = x11_set_task_list,
    .screen_size = x11_screen_size,
    .app_names = x11_app_names,
    .query_state = x11_query_state,
    .set_state = x11_set_state,
};

}  // namespace taskherd::x11
