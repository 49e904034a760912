// What this command read of the desktop since it last changed it.
#include "platform/host/desktop/x11/x11_recent.h"

#include <chrono>
#include <utility>

namespace taskherd::x11 {

namespace {

using Clock = std::chrono::steady_clock;

// A window's state is looked at again within moments of its reading; an
// older one, or one an event of the window or the root has come after
// since, is read anew.
constexpr auto kStateAge = std::chrono::milliseconds(50);

struct KeptState {
    WindowState state;
    Clock::time_point readAt;
};

struct Recent {
    RootFacts root;
    std::unordered_map<Window, WindowFacts> listed;
    std::unordered_map<Window, KeptState> states;
};
Recent recent;

bool still_holds(const KeptState& kept) {
    return Clock::now() - kept.readAt < kStateAge && !event_since(kept.state.sequence);
}

}  // namespace

void keep_listed_facts(const RootFacts& root, std::unordered_map<Window, WindowFacts> windows) {
    recent.root = root;
    recent.listed = std::move(windows);
}

bool listed_facts(Window w, RootFacts* root, WindowFacts* out) {
    auto it = recent.listed.find(w);
    if (it == recent.listed.end()) return false;
    *root = recent.root;
    *out = it->second;
    return true;
}

bool recent_window_state(Window w, WindowState* out) {
    auto it = recent.states.find(w);
    if (it != recent.states.end() && still_holds(it->second)) {
        *out = it->second.state;
        return true;
    }
    if (!read_window_state(w, out)) return false;
    keep_window_state(*out);
    return true;
}

void keep_window_state(const WindowState& s) { recent.states[s.window] = {s, Clock::now()}; }

void forget_recent_reads() { recent = Recent{}; }

}  // namespace taskherd::x11
