// The Win* calls about one window on the connected desktop: its client
// window, where it is, position and state changes, posted messages, the focus
// and its switch-list visibility.
#include <cstdio>
#include <string>
#include <utility>

#include "platform/host/desktop/desktop_interface.h"
#include "platform/host/desktop/host_desktop_notice.h"
#include "platform/host/desktop/host_desktop_pm.h"

namespace {

// The window's geometry and state, or false (and the error set) when the
// handle names no window of the connected desktop.
bool look_up(HWND hwnd, DesktopWindow* out) {
    const DesktopInterface* d = desktop_current();
    if (d != nullptr && d->query(hwnd, out) == DESKTOP_DONE) return true;
    desktop_set_error(PMERR_INVALID_HWND);
    return false;
}

bool known(HWND hwnd) {
    DesktopWindow w;
    return look_up(hwnd, &w);
}

// Calls an entry of the connected desktop; a null entry is an action it has
// no means for.
template <typename Entry, typename... Args>
int call(Entry entry, Args... args) {
    int rc = entry != nullptr ? entry(args...) : DESKTOP_UNSUPPORTED;
    return rc == DESKTOP_UNSUPPORTED ? desktop_unsupported() : rc;
}

// The words of a request's changes, for the line that says it was not
// carried out: "minimize", "move and size", ...
std::string changes_text(unsigned changes) {
    static constexpr std::pair<unsigned, const char*> kWords[] = {
        {DESKTOP_SHOW, "show"},         {DESKTOP_HIDE, "hide"},
        {DESKTOP_MINIMIZE, "minimize"}, {DESKTOP_MAXIMIZE, "maximize"},
        {DESKTOP_RESTORE, "restore"},   {DESKTOP_UNMINIMIZE, "restore"},
        {DESKTOP_MOVE, "move"},         {DESKTOP_SIZE, "size"},
        {DESKTOP_RAISE, "raise"},       {DESKTOP_LOWER, "lower"}};
    std::string out;
    for (auto [flag, word] : kWords) {
        if ((changes & flag) == 0) continue;
        if (!out.empty()) out += " and ";
        out += word;
    }
    return out;
}

// A change the desktop did not carry out in time is said in one line on
// standard error, naming the action and the window.
void say_not_taken(const std::string& action, HWND hwnd) {
    std::fprintf(stderr, "error: the desktop did not %s window 0x%08lx in time.\n", action.c_str(),
                 static_cast<unsigned long>(hwnd));
    std::fflush(stderr);
}

// The outcome of an interface call as a PM result, with the error set. A
// change the desktop did not carry out in time is a failure with its own
// code, so that the command can report it; one it has no means for keeps
// ERROR_NOT_SUPPORTED, set where it was said.
BOOL outcome(int rc, const std::string& action, HWND hwnd) {
    switch (rc) {
        case DESKTOP_DONE: return TRUE;
        case DESKTOP_NO_WINDOW: desktop_set_error(PMERR_INVALID_HWND); break;
        case DESKTOP_NOT_TAKEN:
            say_not_taken(action, hwnd);
            desktop_set_error(PMERR_INVALID_PARAMETER);
            break;
        default: break;
    }
    return FALSE;
}

LONG screen_height() {
    LONG width = 0, height = 0;
    auto size = desktop_current()->screen_size;
    return size != nullptr && size(&width, &height) ? height : 0;
}

unsigned changes_of(ULONG fl, HWND behind) {
    unsigned out = 0;
    if (fl & SWP_SHOW) out |= DESKTOP_SHOW;
    if (fl & SWP_HIDE) out |= DESKTOP_HIDE;
    if (fl & SWP_MINIMIZE) out |= DESKTOP_MINIMIZE;
    if (fl & SWP_MAXIMIZE) out |= DESKTOP_MAXIMIZE;
    if (fl & SWP_RESTORE) out |= DESKTOP_RESTORE;
    if (fl & SWP_MOVE) out |= DESKTOP_MOVE;
    if (fl & SWP_SIZE) out |= DESKTOP_SIZE;
    if (fl & SWP_ZORDER) out |= behind == HWND_BOTTOM ? DESKTOP_LOWER : DESKTOP_RAISE;
    return out;
}

}  // namespace

int desktop_unsupported() {
    desktop_notice(MSG_DESKTOP_UNSUPPORTED, desktop_current()->name);
    desktop_set_error(ERROR_NOT_SUPPORTED);
    return DESKTOP_UNSUPPORTED;
}

// Our switch-list handle already is the client window, so the frame's
// client is the window itself.
HWND host_win_window_from_id(HWND hwndParent, ULONG id) {
    if (!known(hwndParent)) return 0;
    if (id == FID_CLIENT) return hwndParent;
    desktop_set_error(PMERR_INVALID_PARAMETER);
    return 0;
}

BOOL host_win_query_window_pos(HWND hwnd, PSWP pswp) {
    DesktopWindow w;
    if (pswp == nullptr || !look_up(hwnd, &w)) return FALSE;
    *pswp = SWP{};
    pswp->hwnd = hwnd;
    if (w.hasGeometry) {
        // PM's origin is the bottom left corner of the screen.
        pswp->x = w.left;
        pswp->y = screen_height() - (w.top + w.height);
        pswp->cx = w.width;
        pswp->cy = w.height;
    }
    if (w.minimized) pswp->fl |= SWP_MINIMIZE;
    if (w.maximized) pswp->fl |= SWP_MAXIMIZE;
    if (w.hidden) pswp->fl |= SWP_HIDE;
    return TRUE;
}

BOOL host_win_set_window_pos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy,
                             ULONG fl) {
    DesktopWindow before;
    if (!look_up(hwnd, &before)) return FALSE;
    DesktopRequest r;
    r.handle = hwnd;
    r.changes = changes_of(fl, hwndInsertBehind);
    // PM keeps the bottom left corner where it is when only the size changes.
    LONG screen = screen_height();
    LONG height = (fl & SWP_SIZE) ? cy : before.height;
    LONG bottom = (fl & SWP_MOVE) ? y : screen - (before.top + before.height);
    r.left = (fl & SWP_MOVE) ? x : before.left;
    r.width = (fl & SWP_SIZE) ? cx : before.width;
    r.height = height;
    r.top = screen - (bottom + height);
    if (r.changes == 0) return TRUE;
    return outcome(call(desktop_current()->change, r), changes_text(r.changes), hwnd);
}

BOOL host_win_post_msg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM) {
    DesktopWindow w;
    if (!look_up(hwnd, &w)) return FALSE;
    const DesktopInterface* d = desktop_current();
    if (msg == WM_SYSCOMMAND && mp1 == SC_CLOSE)
        return outcome(call(d->close, hwnd), "close", hwnd);
    if (msg == WM_SYSCOMMAND && mp1 == SC_RESTORE) {
        if (!w.minimized) return TRUE;
        DesktopRequest r;
        r.handle = hwnd;
        r.changes = DESKTOP_UNMINIMIZE;
        return outcome(call(d->change, r), "restore", hwnd);
    }
    return msg == WM_QUIT || msg == WM_PAINT ? TRUE : FALSE;
}

BOOL host_win_focus_change(HWND, HWND hwndNewFocus, ULONG) {
    if (!known(hwndNewFocus)) return FALSE;
    return outcome(call(desktop_current()->activate, hwndNewFocus), "activate", hwndNewFocus);
}

ULONG host_win_change_switch_entry(HSWITCH hswitch, PSWCNTRL pswctl) {
    if (pswctl == nullptr) return PMERR_INVALID_PARAMETER;
    if (!known(hswitch)) return PMERR_INVALID_HWND;
    bool visible = true;
    if (pswctl->uchVisibility & SWL_INVISIBLE) {
        visible = false;
    } else if (!(pswctl->uchVisibility & SWL_VISIBLE)) {
        return 0;
    }
    switch (call(desktop_current()->set_task_list, hswitch, visible)) {
        case DESKTOP_DONE: return 0;
        case DESKTOP_NO_WINDOW: return PMERR_INVALID_HWND;
        case DESKTOP_UNSUPPORTED: return ERROR_NOT_SUPPORTED;
        default:
            say_not_taken(visible ? "show in the task list" : "take off the task list", hswitch);
            return PMERR_INVALID_PARAMETER;
    }
}
