// Our hidden mark: a property on the client window, and an index of marked
// windows on the root. Adding appends, which the server does atomically, so
// two copies of the tool never lose each other's marks; removing rewrites
// the index and drops entries whose window lost its mark or is gone.
#include "platform/host/desktop/x11/x11_hidden.h"

#include <algorithm>

namespace taskherd::x11 {

namespace {

void write_index(const std::vector<Window>& windows, uint8_t mode) {
    const Desktop& d = *desktop();
    xcb_change_property(d.connection, mode, d.root, d.atoms.ourHidden, XCB_ATOM_WINDOW, 32,
                        static_cast<uint32_t>(windows.size()), windows.data());
}

}  // namespace

void mark_hidden(Window w) {
    const Desktop& d = *desktop();
    uint32_t one = 1;
    xcb_change_property(d.connection, XCB_PROP_MODE_REPLACE, w, d.atoms.ourHidden,
                        XCB_ATOM_CARDINAL, 32, 1, &one);
    write_index({w}, XCB_PROP_MODE_APPEND);
}

void unmark_hidden(Window w) {
    xcb_delete_property(desktop()->connection, w, desktop()->atoms.ourHidden);
    std::vector<Window> kept = take_hidden_windows(ask_hidden_index());
    kept.erase(std::remove(kept.begin(), kept.end(), w), kept.end());
    write_index(kept, XCB_PROP_MODE_REPLACE);
}

PropertyAsk ask_hidden_index() {
    return ask_property(desktop()->root, desktop()->atoms.ourHidden, XCB_ATOM_WINDOW, 4096);
}

std::vector<Window> take_hidden_windows(const PropertyAsk& index) {
    std::vector<unsigned long> listed;
    take_longs(index, &listed);
    std::vector<Window> candidates;
    std::vector<PropertyAsk> marks;
    for (unsigned long w : listed) {
        if (std::find(candidates.begin(), candidates.end(), w) != candidates.end()) continue;
        candidates.push_back(static_cast<Window>(w));
        marks.push_back(
            ask_property(candidates.back(), desktop()->atoms.ourHidden, XCB_ATOM_CARDINAL, 1));
    }
    std::vector<Window> out;
    std::vector<unsigned long> mark;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (take_longs(marks[i], &mark)) out.push_back(candidates[i]);
    }
    desktop_take_reply_error();
    return out;
}

}  // namespace taskherd::x11
