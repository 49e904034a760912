// The switch list of the X desktop: the window manager's client list (or the
// top-level windows where none runs) and the windows we hid, each with its
// title, process, visibility and session type.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>

#include "platform/host/host_desktop_calls.h"
#include "platform/host/host_desktop_hidden.h"
#include "platform/host/host_desktop_owner.h"
#include "platform/host/host_desktop_session.h"
#include "platform/host/host_desktop_text.h"
#include "platform/host/host_desktop_x11.h"

namespace {

// The entries a counting call built, handed to the reading call after it so
// that one listing reads the desktop once.
std::vector<SWENTRY> counted;

struct WindowList {
    Window* items = nullptr;
    unsigned int count = 0;
    ~WindowList() {
        if (items != nullptr) XFree(items);
    }
};

// A window that holds WM_STATE: `w` itself or one of its children (the
// client inside a frame of a window manager without EWMH).
Window managed_client(Window w) {
    const Desktop& d = *desktop();
    std::vector<unsigned long> state;
    if (read_longs(w, d.atoms.icccmState, d.atoms.icccmState, &state, 2)) return w;
    Window root = 0, parent = 0;
    WindowList kids;
    if (!XQueryTree(d.display, w, &root, &parent, &kids.items, &kids.count)) return 0;
    for (unsigned int i = 0; i < kids.count; ++i) {
        if (read_longs(kids.items[i], d.atoms.icccmState, d.atoms.icccmState, &state, 2)) {
            return kids.items[i];
        }
    }
    return 0;
}

// Without an EWMH window manager: the mapped top-levels that have WM_STATE,
// else every viewable top-level with a name.
bool top_level_clients(std::vector<Window>* out) {
    const Desktop& d = *desktop();
    Window root = 0, parent = 0;
    WindowList tops;
    if (!XQueryTree(d.display, d.root, &root, &parent, &tops.items, &tops.count)) return false;
    std::vector<Window> named;
    for (unsigned int i = 0; i < tops.count; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d.display, tops.items[i], &a) || a.override_redirect) continue;
        if (a.map_state != IsViewable) continue;
        if (Window c = managed_client(tops.items[i])) {
            out->push_back(c);
            continue;
        }
        XTextProperty name{};
        if (XGetWMName(d.display, tops.items[i], &name) && name.value != nullptr) {
            if (name.nitems > 0) named.push_back(tops.items[i]);
            XFree(name.value);
        }
    }
    if (out->empty()) *out = named;
    desktop_take_reply_error();
    return true;
}

bool list_windows(std::vector<Window>* out) {
    const Desktop& d = *desktop();
    std::vector<unsigned long> clients;
    if (wm_running() && read_longs(d.root, d.atoms.clientList, XA_WINDOW, &clients)) {
        out->assign(clients.begin(), clients.end());
    } else if (!top_level_clients(out)) {
        return false;
    }
    for (Window w : hidden_windows()) {
        if (std::find(out->begin(), out->end(), w) == out->end()) out->push_back(w);
    }
    return true;
}

std::string wm_name_text(Window w) {
    const Desktop& d = *desktop();
    XTextProperty p{};
    std::string out;
    if (!XGetWMName(d.display, w, &p) || p.value == nullptr) return out;
    std::string_view raw(reinterpret_cast<char*>(p.value), p.nitems);
    if (p.encoding == XA_STRING) {
        out = latin1_to_utf8(raw);
    } else if (p.encoding == d.atoms.utf8String) {
        out = raw;
    } else {
        char** list = nullptr;
        int n = 0;
        if (Xutf8TextPropertyToTextList(d.display, &p, &list, &n) >= Success && n > 0) {
            out = list[0];
        }
        if (list != nullptr) XFreeStringList(list);
    }
    XFree(p.value);
    return out;
}

// The title, or false when the window is gone.
bool window_title(Window w, std::string* title) {
    const Desktop& d = *desktop();
    Atom type = 0;
    bool named = read_bytes(w, d.atoms.wmName, title, &type) && type == d.atoms.utf8String;
    if (desktop_take_reply_error() != 0) return false;
    if (!named) *title = wm_name_text(w);
    return true;
}

bool make_entry(Window w, ChildrenCache* children, SWENTRY* out) {
    std::string title;
    if (!window_title(w, &title)) return false;
    *out = SWENTRY{};
    out->hswitch = static_cast<HSWITCH>(w);
    SWCNTRL& c = out->swctl;
    c.hwnd = static_cast<HWND>(w);
    c.idProcess = window_owner(w);
    const DesktopAtoms& a = desktop()->atoms;
    c.uchVisibility = has_atom(w, a.wmState, a.skipTaskbar) ? SWL_INVISIBLE : SWL_VISIBLE;
    c.fbJump = SWL_NOTJUMPABLE;
    c.bProgType = PROG_PM;
    // The entry keeps the terminal's own pid: /E:xterm finds it, and the
    // session inside reaches it as its parent.
    if (terminal_shell(c.idProcess, w, children) != 0) c.bProgType = PROG_WINDOWABLEVIO;
    title = printable_title(title);
    std::string_view cut = cut_utf8(title, sizeof c.szSwtitle - 1);
    std::memcpy(c.szSwtitle, cut.data(), cut.size());
    return desktop_take_reply_error() == 0;
}

// The entries of the desktop now; false when the list cannot be read.
bool build_entries(std::vector<SWENTRY>* out) {
    out->clear();
    std::vector<Window> windows;
    if (desktop() == nullptr || !list_windows(&windows)) return false;
    ChildrenCache children;
    for (Window w : windows) {
        SWENTRY e;
        // A window that vanished since the list was read is left out.
        if (make_entry(w, &children, &e)) out->push_back(e);
    }
    return true;
}

}  // namespace

ULONG host_win_query_switch_list(HAB, PSWBLOCK pswblk, ULONG usDataLength) {
    std::vector<SWENTRY> entries;
    if (pswblk != nullptr && !counted.empty()) {
        entries.swap(counted);
    } else if (!build_entries(&entries)) {
        desktop_set_error(PMERR_INVALID_HWND);
        return 0;
    }
    if (pswblk == nullptr) {
        counted = entries;
        return static_cast<ULONG>(entries.size());
    }
    counted.clear();
    if (usDataLength < sizeof(ULONG)) {
        desktop_set_error(PMERR_INVALID_PARAMETER);
        return 0;
    }
    ULONG fit = (usDataLength - sizeof(ULONG)) / sizeof(SWENTRY);
    ULONG count = std::min<ULONG>(fit, static_cast<ULONG>(entries.size()));
    pswblk->cswentry = count;
    auto* at = reinterpret_cast<BYTE*>(pswblk) + offsetof(SWBLOCK, aswentry);
    if (count > 0) std::memcpy(at, entries.data(), count * sizeof(SWENTRY));
    return count;
}
