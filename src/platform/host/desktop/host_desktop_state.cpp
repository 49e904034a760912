// The calls of our own beyond PM on the connected desktop: a window's
// application names, its workspace, focus, full screen and above state, and
// the changes of these.
#include <string>
#include <vector>

#include "platform/common/text_out.h"
#include "platform/host/desktop/desktop_interface.h"
#include "platform/host/desktop/host_desktop_pm.h"

// The names of the window asked for last: a caller asks for a name's length,
// then for the name, then for the next one, all of the same window.
struct AppNames {
    const DesktopInterface* desktop = nullptr;
    HWND hwnd = 0;
    std::vector<std::string> names;
};

ULONG host_win_query_window_app(HWND hwnd, ULONG index, ULONG cbApp, PCHAR pszApp) {
    static AppNames last;
    const DesktopInterface* d = desktop_current();
    if (d == nullptr || d->app_names == nullptr) return 0;
    if (last.desktop != d || last.hwnd != hwnd || (index == 0 && pszApp == nullptr)) {
        last = AppNames{d, hwnd, {}};
        if (d->app_names(hwnd, &last.names) != DESKTOP_DONE) last.names.clear();
    }
    if (index >= last.names.size()) return 0;
    return text_out(last.names[index], cbApp, pszApp);
}

BOOL host_win_query_window_state(HWND hwnd, PWINSTATE pws) {
    const DesktopInterface* d = desktop_current();
    if (pws == nullptr || d == nullptr) return FALSE;
    if (d->query_state == nullptr) {
        desktop_unsupported();
        return FALSE;
    }
    DesktopState s;
    int rc = d->query_state(hwnd, &s);
    if (rc != DESKTOP_DONE) {
        desktop_set_error(rc == DESKTOP_UNSUPPORTED ? ERROR_NOT_SUPPORTED : PMERR_INVALID_HWND);
        return FALSE;
    }
    pws->lWorkspace = s.workspace;
    pws->fFocused = s.focused;
    pws->fFullscreen = s.fullscreen;
    pws->fAbove = s.above;
    return TRUE;
}

APIRET host_win_set_window_state(HWND hwnd, ULONG what, LONG value) {
    const DesktopInterface* d = desktop_current();
    if (d == nullptr) return PMERR_INVALID_HWND;
    int rc = d->set_state != nullptr ? d->set_state(hwnd, what, value) : DESKTOP_UNSUPPORTED;
    switch (rc) {
        case DESKTOP_DONE: return NO_ERROR;
        case DESKTOP_NO_WINDOW: return PMERR_INVALID_HWND;
        case DESKTOP_NO_WORKSPACE: return ERROR_INVALID_PARAMETER;
        case DESKTOP_UNSUPPORTED: desktop_unsupported(); return ERROR_NOT_SUPPORTED;
        default: return PMERR_INVALID_PARAMETER;
    }
}
