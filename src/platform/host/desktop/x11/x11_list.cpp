// The window list of the X desktop: the window manager's client list (or the
// top-level windows where none runs) and the windows we hid, each with its
// title, process and task-bar flag, and the facts its application names and
// states are told from, kept for the calls that follow. Each stage sends all
// its requests before it reads a reply, so a listing takes the same few round
// trips for any number of windows.
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "platform/host/desktop/host_desktop_text.h"
#include "platform/host/desktop/x11/x11_calls.h"
#include "platform/host/desktop/x11/x11_compound_text.h"
#include "platform/host/desktop/x11/x11_connection.h"
#include "platform/host/desktop/x11/x11_hidden.h"
#include "platform/host/desktop/x11/x11_owner.h"
#include "platform/host/desktop/x11/x11_recent.h"

namespace taskherd::x11 {

namespace {

// Titles are read up to this many 32-bit units.
constexpr uint32_t kTitleUnits = 1024;
constexpr uint32_t kLegacyTitleUnits = 16384;

// Without an EWMH window manager: the mapped top-levels that have WM_STATE,
// else every viewable top-level with a name.
bool top_level_clients(std::vector<Window>* out) {
    const Desktop& d = *desktop();
    WindowChildren tops(d.root);
    if (!tops.ok) return false;
    std::vector<Window> named;
    for (Window top : tops.items) {
        WindowAttributes a;
        if (!window_exists(top, &a) || a.override_redirect) continue;
        if (a.map_state != XCB_MAP_STATE_VIEWABLE) continue;
        // The top-level itself, or the client in the frame of a manager without EWMH.
        if (Window c = client_within(top, 1)) {
            out->push_back(c);
            continue;
        }
        std::string name;
        Atom type = 0;
        if (take_bytes(ask_property(top, XCB_ATOM_WM_NAME, kAnyType, kLegacyTitleUnits), &name,
                       &type) &&
            !name.empty()) {
            named.push_back(top);
        }
    }
    if (out->empty()) *out = named;
    desktop_take_reply_error();
    return true;
}

bool list_windows(std::vector<Window>* out) {
    const Desktop& d = *desktop();
    // Asked before the manager's announcement is read, so they share its
    // round trip; the client list is dropped when no manager runs.
    PropertyAsk index = ask_hidden_index();
    PropertyAsk listed = ask_property(d.root, d.atoms.clientList, XCB_ATOM_WINDOW, 1u << 20);
    bool managed = wm_running();
    std::vector<unsigned long> clients;
    if (!managed) xcb_discard_reply(d.connection, listed.cookie.sequence);
    if (managed && take_longs(listed, &clients)) {
        out->assign(clients.begin(), clients.end());
    } else if (!top_level_clients(out)) {
        xcb_discard_reply(d.connection, index.cookie.sequence);
        return false;
    }
    for (Window w : take_hidden_windows(index)) {
        if (std::find(out->begin(), out->end(), w) == out->end()) out->push_back(w);
    }
    return true;
}

// WM_NAME in the encoding its type names.
std::string legacy_title(const std::string& raw, Atom encoding) {
    const DesktopAtoms& a = desktop()->atoms;
    if (encoding == XCB_ATOM_STRING) return latin1_to_utf8(raw);
    if (encoding == a.utf8String) return raw;
    if (encoding == a.compoundText) return compound_text_to_utf8(raw);
    return {};
}

// Everything an entry needs of one window, asked for at once.
struct EntryAsk {
    Window window = 0;
    PropertyAsk name, legacyName;
    FactsAsk facts;
    OwnerAsk owner;
};

EntryAsk ask_entry(Window w) {
    const DesktopAtoms& a = desktop()->atoms;
    return {w, ask_property(w, a.wmName, kAnyType, kTitleUnits),
            ask_property(w, XCB_ATOM_WM_NAME, kAnyType, kLegacyTitleUnits), ask_facts(w),
            ask_owner(w)};
}

// The entry and its facts, or false when the window is gone.
bool take_entry(const EntryAsk& ask, DesktopWindow* out, WindowFacts* facts) {
    const DesktopAtoms& a = desktop()->atoms;
    *out = DesktopWindow{};
    Atom type = 0;
    std::string raw;
    bool named = take_bytes(ask.name, &out->title, &type) && type == a.utf8String;
    bool legacy = take_bytes(ask.legacyName, &raw, &type);
    bool gone = desktop_take_reply_error() != 0;
    if (!named && legacy) out->title = legacy_title(raw, type);
    if (!named && !legacy) out->title.clear();
    out->handle = static_cast<ULONG>(ask.window);
    *facts = take_facts(ask.facts);
    const std::vector<unsigned long>& state = facts->netState;
    out->inTaskList = std::find(state.begin(), state.end(), a.skipTaskbar) == state.end();
    out->pid = take_owner(ask.owner);
    return desktop_take_reply_error() == 0 && !gone;
}

}  // namespace

bool x11_list(std::vector<DesktopWindow>* out) {
    out->clear();
    forget_recent_reads();
    std::vector<Window> windows;
    if (desktop() == nullptr || !list_windows(&windows)) return false;
    ask_server_clients();
    // An action that follows needs a server time: asked here, it takes no
    // round trip of its own.
    ask_server_time();
    RootFactsAsk rootAsk = ask_root_facts();
    std::vector<EntryAsk> asks;
    asks.reserve(windows.size());
    for (Window w : windows) asks.push_back(ask_entry(w));
    RootFacts root = take_root_facts(rootAsk);
    std::unordered_map<Window, WindowFacts> facts;
    for (const EntryAsk& ask : asks) {
        DesktopWindow e;
        WindowFacts f;
        // A window that vanished since the list was read is left out.
        if (!take_entry(ask, &e, &f)) continue;
        out->push_back(e);
        facts.emplace(ask.window, std::move(f));
    }
    keep_listed_facts(root, std::move(facts));
    return true;
}

}  // namespace taskherd::x11
