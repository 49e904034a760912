// What a window's application names and EWMH states are read from: its
// WM_CLASS, _NET_WM_DESKTOP and _NET_WM_STATE, and the root's active window
// and desktop count, each asked for so that many windows' share a round trip.
#pragma once

#include <string>
#include <vector>

#include "platform/host/desktop/x11/x11_connection.h"

namespace taskherd::x11 {

struct FactsAsk {
    PropertyAsk klass, desktop, state;
};
struct WindowFacts {
    std::string klass;  // WM_CLASS as it stands: instance and class, each ended by a NUL
    bool hasDesktop = false;
    unsigned long desktop = 0;
    std::vector<unsigned long> netState;
};
FactsAsk ask_facts(Window w);
// Takes the replies; an error of a window that is gone is left recorded.
WindowFacts take_facts(const FactsAsk& ask);

struct RootFactsAsk {
    PropertyAsk active, count;
};
struct RootFacts {
    bool hasActive = false, hasCount = false;
    unsigned long active = 0, count = 0;
};
RootFactsAsk ask_root_facts();
RootFacts take_root_facts(const RootFactsAsk& ask);

}  // namespace taskherd::x11
