// The Win* calls of the desktop half, written once on the desktop interface.
#pragma once

#include "platform/os2.h"

// The error the next WinGetLastError reports.
void desktop_set_error(ERRORID e);
// What the connected desktop has no means for is said in one line and fails
// with its own error, never passed off as done: DESKTOP_UNSUPPORTED.
int desktop_unsupported();

ULONG host_win_query_switch_list(HAB hab, PSWBLOCK pswblk, ULONG usDataLength);
ULONG host_win_query_switch_title(HSWITCH hswitch, ULONG cbTitle, PCHAR pszTitle);

HWND host_win_window_from_id(HWND hwndParent, ULONG id);
BOOL host_win_query_window_pos(HWND hwnd, PSWP pswp);
BOOL host_win_set_window_pos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy,
                             ULONG fl);

BOOL host_win_post_msg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL host_win_focus_change(HWND hwndDesktop, HWND hwndNewFocus, ULONG flFocusChange);
ULONG host_win_change_switch_entry(HSWITCH hswitch, PSWCNTRL pswctl);

ULONG host_win_query_window_app(HWND hwnd, ULONG index, ULONG cbApp, PCHAR pszApp);
BOOL host_win_query_window_state(HWND hwnd, PWINSTATE pws);
APIRET host_win_set_window_state(HWND hwnd, ULONG what, LONG value);
