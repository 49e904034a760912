// A window's application names and EWMH states, asked for and taken.
#include "platform/host/desktop/x11/x11_facts.h"

namespace taskherd::x11 {

// Splits each read into an ask that only sends requests and a take that collects the replies, so a
// caller can ask for many windows before taking the first reply. Each ask must be taken once.
FactsAsk ask_facts(Window w) {
    const DesktopAtoms& a = desktop()->atoms;
    return {ask_property(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 1024),
            ask_property(w, a.wmDesktop, XCB_ATOM_CARDINAL, 1),
            ask_property(w, a.wmState, XCB_ATOM_ATOM, 4096)};
}

WindowFacts take_facts(const FactsAsk& ask) {
    WindowFacts out;
    Atom type = 0;
    take_bytes(ask.klass, &out.klass, &type);
    // The flag tells a window without a desktop number from one on desktop 0; the class and states
    // have no such flag.
    out.hasDesktop = take_first_long(ask.desktop, &out.desktop);
    take_longs(ask.state, &out.netState);
    return out;
}

RootFactsAsk ask_root_facts() {
    const Desktop& d = *desktop();
    return {ask_property(d.root, d.atoms.activeWindow, XCB_ATOM_WINDOW, 1),
            ask_property(d.root, d.atoms.numberOfDesktops, XCB_ATOM_CARDINAL, 1)};
}

RootFacts take_root_facts(const RootFactsAsk& ask) {
    RootFacts out;
    out.hasActive = take_first_long(ask.active, &out.active);
    out.hasCount = take_first_long(ask.count, &out.count);
    return out;
}

}  // namespace taskherd::x11
