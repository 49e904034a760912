// What the calls of the simulated backend share: the tool process's own
// identity, the special module handles, and recording events.
#pragma once

#include <string>

#include "platform/backend.h"
#include "platform/sim/store.h"

// The identity of the running tool process; fixed when the backend starts.
struct SimSelf {
    PID pid = 0;
    PID ppid = 0;
    ULONG type = 0;
    std::string exePath;  // the real path of the running binary
    std::string command;  // program name, NUL, argument string, NUL
    PIB pib{};
    TIB tib{};
};
SimSelf& sim_self();

// The copy that DosStartSession starts finds its identity here: "pid,ppid".
constexpr const char* kSelfVariable = "TASKHERD_SIM_SELF";

// Module handles above the 16-bit range of the processes' modules.
constexpr HMODULE kDosCallsModule = 0x10001;
constexpr HMODULE kSelfModule = 0x10002;
constexpr HMODULE kFirstLoadedModule = 0x20000;

// A new event of `call`, made by this tool process.
Json sim_event(const char* call);
void sim_record(Json event);

// ---- the entries, each in the file that serves its calls ----------------------
APIRET sim_sleep(ULONG msec);
APIRET sim_get_date_time(PDATETIME pdt);
APIRET sim_query_sys_info(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf);
APIRET sim_system_message(PCSZ pszFile, ULONG msgnumber, std::string* text);

APIRET sim_query_module_name(HMODULE hmod, ULONG cbName, PCHAR pch);
APIRET sim_query_module_handle(PCSZ pszModname, PHMODULE phmod);
APIRET sim_query_proc_addr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PFN* ppfn);
APIRET sim_load_module(PSZ pszObject, ULONG cbObject, PCSZ pszModname, PHMODULE phmod);
APIRET sim_free_module(HMODULE hmod);
void sim_modules_reset();

// The two entry points of the process-status service.
APIRET sim_query_sys_state(ULONG entityList, ULONG entityLevel, PID pid, TID tid, PVOID pDataBuf,
                           ULONG cbBuf);
USHORT sim_qprocstatus16(PVOID pBuf, USHORT cbBuf);

APIRET sim_kill_process(ULONG action, PID pid);

APIRET sim_open(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute,
                ULONG fsOpenFlags, ULONG fsOpenMode, PEAOP2 peaop2);
APIRET sim_read(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual);
APIRET sim_set_file_ptr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual);
APIRET sim_close(HFILE hFile);
APIRET sim_dev_ioctl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams,
                     ULONG cbParmLenMax, PULONG pcbParmLen, PVOID pData, ULONG cbDataLenMax,
                     PULONG pcbDataLen);
void sim_files_reset();

APIRET sim_start_session(PSTARTDATA psd, PULONG pidSession, PPID ppid);
APIRET sim_create_queue(PHQUEUE phq, ULONG priority, PCSZ pszName);
APIRET sim_read_queue(HQUEUE hq, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf, ULONG element,
                      BOOL32 wait, PBYTE ppriority, HEV hsem);
APIRET sim_close_queue(HQUEUE hq);
// Closes the queues the program left open, so their names do not stay taken.
void sim_sessions_finish();
void sim_sessions_reset();

HAB sim_win_initialize(ULONG flOptions);
BOOL sim_win_terminate(HAB hab);
HMQ sim_win_create_msg_queue(HAB hab, LONG cmsg);
BOOL sim_win_destroy_msg_queue(HMQ hmq);
ULONG sim_win_query_switch_list(HAB hab, PSWBLOCK pswblk, ULONG usDataLength);
ERRORID sim_win_get_last_error(HAB hab);
HWND sim_win_window_from_id(HWND hwndParent, ULONG id);
BOOL sim_win_query_window_pos(HWND hwnd, PSWP pswp);
BOOL sim_win_set_window_pos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy,
                            ULONG fl);
BOOL sim_win_post_msg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL sim_win_focus_change(HWND hwndDesktop, HWND hwndNewFocus, ULONG flFocusChange);
ULONG sim_win_change_switch_entry(HSWITCH hswitch, PSWCNTRL pswctl);
LONG sim_win_query_sys_value(HWND hwndDesktop, LONG iSysValue);
void sim_windows_reset();

ULONG sim_win_query_window_app(HWND hwnd, ULONG index, ULONG cbApp, PCHAR pszApp);
BOOL sim_win_query_window_state(HWND hwnd, PWINSTATE pws);
APIRET sim_win_set_window_state(HWND hwnd, ULONG what, LONG value);
