// Our hidden mark: a property on the client window, and an index of marked
// windows on the root. Adding appends, which the server does atomically, so
// two copies of the tool never lose each other's marks; removing rewrites
// the index and drops entries whose window lost its mark or is gone.
#include "platform/host/x11/x11_hidden.h"

#include <X11/Xatom.h>

#include <algorithm>

namespace {

bool carries_mark(Window w) {
    std::vector<unsigned long> mark;
    bool marked = read_longs(w, desktop()->atoms.ourHidden, XA_CARDINAL, &mark, 1);
    desktop_take_reply_error();
    return marked;
}

void write_index(const std::vector<Window>& windows, int mode) {
    const Desktop& d = *desktop();
    std::vector<long> ids(windows.begin(), windows.end());
    XChangeProperty(d.display, d.root, d.atoms.ourHidden, XA_WINDOW, 32, mode,
                    reinterpret_cast<unsigned char*>(ids.data()), static_cast<int>(ids.size()));
}

}  // namespace

void mark_hidden(Window w) {
    const Desktop& d = *desktop();
    long one = 1;
    XChangeProperty(d.display, w, d.atoms.ourHidden, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&one), 1);
    write_index({w}, PropModeAppend);
}

void unmark_hidden(Window w) {
    XDeleteProperty(desktop()->display, w, desktop()->atoms.ourHidden);
    std::vector<Window> kept = hidden_windows();
    kept.erase(std::remove(kept.begin(), kept.end(), w), kept.end());
    write_index(kept, PropModeReplace);
}

std::vector<Window> hidden_windows() {
    std::vector<unsigned long> index;
    read_longs(desktop()->root, desktop()->atoms.ourHidden, XA_WINDOW, &index);
    std::vector<Window> out;
    for (unsigned long w : index) {
        if (std::find(out.begin(), out.end(), w) == out.end() && carries_mark(w)) {
            out.push_back(w);
        }
    }
    return out;
}
