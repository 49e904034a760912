// The desktop half of the host backend: the desktop connected by
// WinInitialize, the error WinGetLastError reports, the screen size, and the
// table entries for every Win* call.
#include "platform/host/desktop/host_desktop_choice.h"
#include "platform/host/desktop/host_desktop_pm.h"
#include "platform/host/host_parts.h"

namespace {

constexpr HAB kHab = 1;
constexpr HMQ kHmq = 0x10001;

ERRORID lastError = 0;

HAB win_initialize(ULONG) {
    if (desktop_connect()) return kHab;
    desktop_say_none_found();
    return 0;
}

BOOL win_terminate(HAB hab) {
    if (hab != kHab) return FALSE;
    desktop_disconnect();
    return TRUE;
}

HMQ win_create_msg_queue(HAB hab, LONG) { return hab == kHab ? kHmq : 0; }

BOOL win_destroy_msg_queue(HMQ hmq) { return hmq == kHmq ? TRUE : FALSE; }

ERRORID win_get_last_error(HAB) {
    ERRORID e = lastError;
    lastError = 0;
    return e;
}

// Asked when a position is computed, which may come before WinInitialize:
// the desktop connects then and stays connected for it.
LONG win_query_sys_value(HWND, LONG iSysValue) {
    if (iSysValue != SV_CXSCREEN && iSysValue != SV_CYSCREEN) return 0;
    LONG width = 0, height = 0;
    if (!desktop_connect()) return 0;
    auto size = desktop_current()->screen_size;
    if (size == nullptr || !size(&width, &height)) return 0;
    return iSysValue == SV_CXSCREEN ? width : height;
}

}  // namespace

void desktop_set_error(ERRORID e) { lastError = e; }

void host_desktop_fill(PlatformBackend& b) {
    b.winInitialize = win_initialize;
    b.winTerminate = win_terminate;
    b.winCreateMsgQueue = win_create_msg_queue;
    b.winDestroyMsgQueue = win_destroy_msg_queue;
    b.winQuerySwitchList = host_win_query_switch_list;
    b.winQuerySwitchTitle = host_win_query_switch_title;
    b.winQueryWindowApp = host_win_query_window_app;
    b.winQueryWindowState = host_win_query_window_state;
    b.winSetWindowState = host_win_set_window_state;
    b.winGetLastError = win_get_last_error;
    b.winWindowFromID = host_win_window_from_id;
    b.winQueryWindowPos = host_win_query_window_pos;
    b.winSetWindowPos = host_win_set_window_pos;
    b.winPostMsg = host_win_post_msg;
    b.winFocusChange = host_win_focus_change;
    b.winChangeSwitchEntry = host_win_change_switch_entry;
    b.winQuerySysValue = win_query_sys_value;
}
