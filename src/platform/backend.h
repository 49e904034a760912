// The seam between the platform API and its backends: one table of the calls
// that depend on the system behind them. The calls that are the same for every
// backend (case mapping, the bound message catalogues, console output) live in
// common/ and reach a backend only through this table.
#pragma once

#include <string>

#include "platform/os2.h"

// Laid out by hand: clang-format would put a long call's parameters on a line
// below the member's name.
// clang-format off
struct PlatformBackend {
    const char* name = nullptr;

    // Opens the system once per process. 0, or 1 after one line on stderr.
    int (*start)(int argc, char** argv) = nullptr;
    // Writes back what is still pending; called once when the program ends.
    void (*finish)() = nullptr;

    APIRET (*getInfoBlocks)(PTIB* pptib, PPIB* pppib) = nullptr;
    APIRET (*sleep)(ULONG msec) = nullptr;
    APIRET (*getDateTime)(PDATETIME pdt) = nullptr;
    APIRET (*querySysInfo)(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf) = nullptr;

    APIRET (*queryModuleName)(HMODULE hmod, ULONG cbName, PCHAR pch) = nullptr;
    APIRET (*queryModuleAlias)(HMODULE hmod, ULONG index, ULONG cbName, PCHAR pch) = nullptr;
    APIRET (*queryModuleHandle)(PCSZ pszModname, PHMODULE phmod) = nullptr;
    APIRET (*queryProcAddr)(HMODULE hmod, ULONG ordinal, PCSZ pszName, PFN* ppfn) = nullptr;
    APIRET (*loadModule)(PSZ pszObject, ULONG cbObject, PCSZ pszModname, PHMODULE phmod) = nullptr;
    APIRET (*freeModule)(HMODULE hmod) = nullptr;

    APIRET (*killProcess)(ULONG action, PID pid) = nullptr;

    APIRET (*open)(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile,
                   ULONG ulAttribute, ULONG fsOpenFlags, ULONG fsOpenMode, PEAOP2 peaop2) = nullptr;
    APIRET (*read)(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual) = nullptr;
    APIRET (*setFilePtr)(HFILE hFile, LONG ib, ULONG method, PULONG ibActual) = nullptr;
    APIRET (*close)(HFILE hFile) = nullptr;
    APIRET (*devIOCtl)(HFILE hDevice, ULONG category, ULONG function, PVOID pParams,
                       ULONG cbParmLenMax, PULONG pcbParmLen, PVOID pData,
                       ULONG cbDataLenMax, PULONG pcbDataLen) = nullptr;

    // Text of a message file that is not bound into the program (the
    // system's own "OSO001.MSG"), with the CR LF of its last line.
    APIRET (*systemMessage)(PCSZ pszFile, ULONG msgnumber, std::string* text) = nullptr;

    APIRET (*startSession)(PSTARTDATA psd, PULONG pidSession, PPID ppid) = nullptr;
    APIRET (*createQueue)(PHQUEUE phq, ULONG priority, PCSZ pszName) = nullptr;
    APIRET (*readQueue)(HQUEUE hq, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf,
                        ULONG element, BOOL32 wait, PBYTE ppriority, HEV hsem) = nullptr;
    APIRET (*closeQueue)(HQUEUE hq) = nullptr;

    HAB (*winInitialize)(ULONG flOptions) = nullptr;
    BOOL (*winTerminate)(HAB hab) = nullptr;
    HMQ (*winCreateMsgQueue)(HAB hab, LONG cmsg) = nullptr;
    BOOL (*winDestroyMsgQueue)(HMQ hmq) = nullptr;
    ULONG (*winQuerySwitchList)(HAB hab, PSWBLOCK pswblk, ULONG usDataLength) = nullptr;
    ULONG (*winQuerySwitchTitle)(HSWITCH hswitch, ULONG cbTitle, PCHAR pszTitle) = nullptr;
    ULONG (*winQueryWindowApp)(HWND hwnd, ULONG index, ULONG cbApp, PCHAR pszApp) = nullptr;
    BOOL (*winQueryWindowState)(HWND hwnd, PWINSTATE pws) = nullptr;
    APIRET (*winSetWindowState)(HWND hwnd, ULONG what, LONG value) = nullptr;
    ERRORID (*winGetLastError)(HAB hab) = nullptr;
    HWND (*winWindowFromID)(HWND hwndParent, ULONG id) = nullptr;
    BOOL (*winQueryWindowPos)(HWND hwnd, PSWP pswp) = nullptr;
    BOOL (*winSetWindowPos)(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx,
                            LONG cy, ULONG fl) = nullptr;
    BOOL (*winPostMsg)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) = nullptr;
    BOOL (*winFocusChange)(HWND hwndDesktop, HWND hwndNewFocus, ULONG flFocusChange) = nullptr;
    ULONG (*winChangeSwitchEntry)(HSWITCH hswitch, PSWCNTRL pswctl) = nullptr;
    LONG (*winQuerySysValue)(HWND hwndDesktop, LONG iSysValue) = nullptr;
};
// clang-format on

// The backends, each defined in its own directory.
extern const PlatformBackend sim_backend;
extern const PlatformBackend host_backend;

// Chooses the backend from TASKHERD_SYSTEM and starts it: 0, or 1 after one
// line on stderr. Every platform call after a failed start fails cleanly.
int platform_start(int argc, char** argv);
// Writes back what the backend still holds; safe to call more than once.
void platform_finish();
// Tests install a backend of their own; null restores the chosen one.
void platform_set_backend(const PlatformBackend* backend);

// For common/: the backend's systemMessage, or ERROR_FILE_NOT_FOUND.
APIRET platform_system_message(PCSZ pszFile, ULONG msgnumber, std::string* text);
