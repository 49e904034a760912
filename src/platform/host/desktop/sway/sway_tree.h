// The windows of sway's tree (get_tree) as the desktop interface shows them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/host/desktop/desktop_interface.h"

namespace taskherd::sway {

struct SwayView {
    DesktopWindow window;
    long conId = 0;  // what [con_id=...] criteria name
    bool floating = false;
    bool focused = false;
    std::string workspace;            // its name; "__i3_scratch" while hidden
    LONG workspaceNumber = WKS_NONE;  // its number; WKS_NONE for a named one or the scratchpad
    std::vector<std::string> apps;    // app_id, or the X class and instance
    std::vector<std::string> marks;   // sway's marks on the container
};

struct SwayTree {
    std::vector<SwayView> views;  // in the tree's order, the scratchpad's included
    LONG width = 0, height = 0;   // of the root: every output together
};

// The views of a get_tree reply; false when it is no tree.
bool sway_parse_tree(std::string_view json, SwayTree* out);
// The tree now; false when sway does not answer.
bool sway_read_tree(SwayTree* out);
// The view of `handle` in `tree`, or null.
const SwayView* sway_find(const SwayTree& tree, ULONG handle);

}  // namespace taskherd::sway
