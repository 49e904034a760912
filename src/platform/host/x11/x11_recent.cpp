// What this command read of the desktop since it last changed it.
#include "platform/host/x11/x11_recent.h"

#include <utility>

namespace {

struct Recent {
    RootFacts root;
    std::unordered_map<Window, WindowFacts> listed;
    std::unordered_map<Window, WindowState> states;
};
Recent recent;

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
    if (it != recent.states.end()) {
        *out = it->second;
        return true;
    }
    if (!read_window_state(w, out)) return false;
    recent.states.emplace(w, *out);
    return true;
}

void keep_window_state(const WindowState& s) { recent.states[s.window] = s; }

void forget_recent() { recent = Recent{}; }
