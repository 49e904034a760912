// Handles for windows that the compositor names by no stable id.
#pragma once

#include <string>
#include <vector>

#include "platform/os2.h"

namespace taskherd::wlroots {

struct ToplevelName {
    std::string appId;
    std::string title;
};

// One handle per window, in the order given: a hash of its application id and
// title in the wlroots range, the next free one where two windows share both.
// A handle thus holds while the window keeps its title.
std::vector<ULONG> toplevel_handles(const std::vector<ToplevelName>& names);

}  // namespace taskherd::wlroots
