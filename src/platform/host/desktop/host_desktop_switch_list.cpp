// WinQuerySwitchList on the connected desktop: each window of its list as a
// switch entry, with its title, process, visibility and session type, and
// the whole title beside the entry's cut one.
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/common/text_out.h"
#include "platform/host/desktop/desktop_interface.h"
#include "platform/host/desktop/host_desktop_choice.h"
#include "platform/host/desktop/host_desktop_notice.h"
#include "platform/host/desktop/host_desktop_pm.h"
#include "platform/host/desktop/host_desktop_session.h"
#include "platform/host/desktop/host_desktop_text.h"

namespace {

// The entries a counting call built, handed to the reading call after it so
// that one listing reads the desktop once.
std::vector<SWENTRY> counted;
// The printable titles of the entries last built, whole.
std::map<HSWITCH, std::string> titles;

SWENTRY make_entry(const DesktopWindow& w, ChildrenCache* children, std::string* title) {
    SWENTRY out{};
    out.hswitch = static_cast<HSWITCH>(w.handle);
    SWCNTRL& c = out.swctl;
    c.hwnd = static_cast<HWND>(w.handle);
    c.idProcess = w.pid;
    c.uchVisibility = w.inTaskList ? SWL_VISIBLE : SWL_INVISIBLE;
    c.fbJump = SWL_NOTJUMPABLE;
    c.bProgType = PROG_PM;
    // The entry keeps the terminal's own pid: /E:xterm finds it, and the
    // session inside reaches it as its parent.
    if (terminal_shell(c.idProcess, w.handle, children) != 0) c.bProgType = PROG_WINDOWABLEVIO;
    *title = printable_title(w.title);
    std::string_view cut = cut_utf8(*title, sizeof c.szSwtitle - 1);
    std::memcpy(c.szSwtitle, cut.data(), cut.size());
    return out;
}

// The entries of the desktop now; false when the list cannot be read.
bool build_entries(std::vector<SWENTRY>* out) {
    out->clear();
    const DesktopInterface* d = desktop_current();
    std::vector<DesktopWindow> windows;
    if (d == nullptr || !d->list(&windows)) return false;
    desktop_say_fallbacks();
    ChildrenCache children;
    titles.clear();
    for (const DesktopWindow& w : windows) {
        std::string title;
        out->push_back(make_entry(w, &children, &title));
        titles[out->back().hswitch] = std::move(title);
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

ULONG host_win_query_switch_title(HSWITCH hswitch, ULONG cbTitle, PCHAR pszTitle) {
    auto it = titles.find(hswitch);
    if (it == titles.end()) return 0;
    return text_out(it->second, cbTitle, pszTitle);
}
