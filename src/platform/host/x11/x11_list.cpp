// The window list of the X desktop: the window manager's client list (or the
// top-level windows where none runs) and the windows we hid, each with its
// title, process and task-bar flag.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "platform/host/host_desktop_text.h"
#include "platform/host/x11/x11_calls.h"
#include "platform/host/x11/x11_connection.h"
#include "platform/host/x11/x11_hidden.h"
#include "platform/host/x11/x11_owner.h"

namespace {

// Without an EWMH window manager: the mapped top-levels that have WM_STATE,
// else every viewable top-level with a name.
bool top_level_clients(std::vector<Window>* out) {
    const Desktop& d = *desktop();
    WindowChildren tops(d.root);
    if (!tops.ok) return false;
    std::vector<Window> named;
    for (unsigned int i = 0; i < tops.count; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d.display, tops.items[i], &a) || a.override_redirect) continue;
        if (a.map_state != IsViewable) continue;
        // The top-level itself, or the client in the frame of a manager without EWMH.
        if (Window c = client_within(tops.items[i], 1)) {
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

bool make_entry(Window w, DesktopWindow* out) {
    *out = DesktopWindow{};
    if (!window_title(w, &out->title)) return false;
    out->handle = static_cast<ULONG>(w);
    out->pid = window_owner(w);
    const DesktopAtoms& a = desktop()->atoms;
    out->inTaskList = !has_atom(w, a.wmState, a.skipTaskbar);
    return desktop_take_reply_error() == 0;
}

}  // namespace

bool x11_list(std::vector<DesktopWindow>* out) {
    out->clear();
    std::vector<Window> windows;
    if (desktop() == nullptr || !list_windows(&windows)) return false;
    for (Window w : windows) {
        DesktopWindow e;
        // A window that vanished since the list was read is left out.
        if (make_entry(w, &e)) out->push_back(e);
    }
    return true;
}
