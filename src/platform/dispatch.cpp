// Forwards every system-dependent platform call to the chosen backend.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"

namespace {

// Routes the Dos and Win calls through a table of function pointers, so that the same program runs
// on different backends. platform_start picks a backend from the environment and keeps it only if
// it starts; platform_set_backend can put another in front of it. Each call then names its table
// entry and a fail value, and forward either calls the entry or returns that value. The two
// pointers below are the only state, and they are read afresh on each call.
const PlatformBackend* chosen = nullptr;
const PlatformBackend* installed = nullptr;

// An installed backend wins over the started one, even when it was installed first; null when
// there is neither.
const PlatformBackend* current() { return installed ? installed : chosen; }

// Calls the backend's entry, or answers `fail` when there is no backend or the
// backend cannot serve the call.
template <auto Member, typename R, typename... A>
R forward(R fail, A... args) {
    // Looked up on each call, so a change by platform_set_backend takes effect with the next one.
    const PlatformBackend* b = current();
    // A backend may leave entries null. On this path the output parameters are not touched, so a
    // caller must look at the result before it reads them.
    if (b == nullptr || b->*Member == nullptr) return fail;
    return (b->*Member)(args...);
}

}  // namespace

int platform_start(int argc, char** argv) {
    // Unset or exactly "host" selects the host backend; any other value, "HOST" and the empty
    // string included, selects the simulated one.
    const char* system = std::getenv("TASKHERD_SYSTEM");
    const PlatformBackend* backend =
        (system == nullptr || std::strcmp(system, "host") == 0) ? &host_backend : &sim_backend;
    // Goes to the selected backend directly, not through current(): an installed backend is not
    // started here.
    int rc = backend->start(argc, argv);
    // After a failed start `chosen` keeps its old value, null on a first start, so calls give
    // their fail values unless a backend is installed.
    if (rc == 0) chosen = backend;
    return rc;
}

void platform_finish() {
    const PlatformBackend* b = current();
    // `finish` is optional, unlike `start`, which is called without a test. It goes to the backend
    // in force now, and `chosen` stays set, so later calls are still forwarded.
    if (b != nullptr && b->finish != nullptr) b->finish();
}

// Null uncovers the started backend again. Only the pointer is kept, so the table must outlive its
// use here.
void platform_set_backend(const PlatformBackend* backend) { installed = backend; }

APIRET DosGetInfoBlocks(PTIB* pptib, PPIB* pppib) {
    // The fail value suits the call: a general function error here, a bad handle or a missing
    // module or file further down, so callers meet an error they already handle for that call.
    return forward<&PlatformBackend::getInfoBlocks>(ERROR_INVALID_FUNCTION, pptib, pppib);
}
APIRET DosSleep(ULONG msec) {
    return forward<&PlatformBackend::sleep>(ERROR_INVALID_FUNCTION, msec);
}
APIRET DosGetDateTime(PDATETIME pdt) {
    return forward<&PlatformBackend::getDateTime>(ERROR_INVALID_FUNCTION, pdt);
}
APIRET DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf) {
    return forward<&PlatformBackend::querySysInfo>(ERROR_INVALID_FUNCTION, iStart, iLast, pBuf,
                                                   cbBuf);
}
APIRET DosQueryModuleName(HMODULE hmod, ULONG cbName, PCHAR pch) {
    return forward<&PlatformBackend::queryModuleName>(ERROR_INVALID_HANDLE, hmod, cbName, pch);
}
APIRET DosQueryModuleAlias(HMODULE hmod, ULONG index, ULONG cbName, PCHAR pch) {
    // An alias that cannot be looked up is reported as not found, not as a bad handle as in
    // DosQueryModuleName.
    return forward<&PlatformBackend::queryModuleAlias>(ERROR_FILE_NOT_FOUND, hmod, index, cbName,
                                                       pch);
}
APIRET DosQueryModuleHandle(PCSZ pszModname, PHMODULE phmod) {
    return forward<&PlatformBackend::queryModuleHandle>(ERROR_MOD_NOT_FOUND, pszModname, phmod);
}
APIRET DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PFN* ppfn) {
    return forward<&PlatformBackend::queryProcAddr>(ERROR_INVALID_HANDLE, hmod, ordinal, pszName,
                                                    ppfn);
}
APIRET DosLoadModule(PSZ pszObject, ULONG cbObject, PCSZ pszModname, PHMODULE phmod) {
    return forward<&PlatformBackend::loadModule>(ERROR_MOD_NOT_FOUND, pszObject, cbObject,
                                                 pszModname, phmod);
}
APIRET DosFreeModule(HMODULE hmod) {
    return forward<&PlatformBackend::freeModule>(ERROR_INVALID_HANDLE, hmod);
}
APIRET DosKillProcess(ULONG action, PID pid) {
    return forward<&PlatformBackend::killProcess>(ERROR_INVALID_PROCID, action, pid);
}
APIRET DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute,
               ULONG fsOpenFlags, ULONG fsOpenMode, PEAOP2 peaop2) {
    return forward<&PlatformBackend::open>(ERROR_OPEN_FAILED, pszFileName, phf, pulAction, cbFile,
                                           ulAttribute, fsOpenFlags, fsOpenMode, peaop2);
}
APIRET DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual) {
    // `pcbActual` is not set to 0 when the fail value is returned; only the return code tells that
    // nothing was read.
    return forward<&PlatformBackend::read>(ERROR_INVALID_HANDLE, hFile, pBuffer, cbRead, pcbActual);
}
APIRET DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual) {
    return forward<&PlatformBackend::setFilePtr>(ERROR_INVALID_HANDLE, hFile, ib, method, ibActual);
}
APIRET DosClose(HFILE hFile) {
    return forward<&PlatformBackend::close>(ERROR_INVALID_HANDLE, hFile);
}
APIRET DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams, ULONG cbParmLenMax,
                   PULONG pcbParmLen, PVOID pData, ULONG cbDataLenMax, PULONG pcbDataLen) {
    return forward<&PlatformBackend::devIOCtl>(ERROR_INVALID_HANDLE, hDevice, category, function,
                                               pParams, cbParmLenMax, pcbParmLen, pData,
                                               cbDataLenMax, pcbDataLen);
}
APIRET platform_system_message(PCSZ pszFile, ULONG msgnumber, std::string* text) {
    // DosGetMessage comes here for a file that is not among the bound catalogues. It returns an
    // error from here to its own caller, with the reported length still 0.
    return forward<&PlatformBackend::systemMessage>(ERROR_FILE_NOT_FOUND, pszFile, msgnumber, text);
}
APIRET DosStartSession(PSTARTDATA psd, PULONG pidSession, PPID ppid) {
    return forward<&PlatformBackend::startSession>(ERROR_SMG_START_FAILED, psd, pidSession, ppid);
}
APIRET DosCreateQueue(PHQUEUE phq, ULONG priority, PCSZ pszName) {
    return forward<&PlatformBackend::createQueue>(ERROR_INVALID_FUNCTION, phq, priority, pszName);
}
APIRET DosReadQueue(HQUEUE hq, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf, ULONG element,
                    BOOL32 wait, PBYTE ppriority, HEV hsem) {
    // ERROR_QUE_INVALID_HANDLE differs from the ERROR_QUE_EMPTY of a queue without children, so a
    // caller that polls can tell a missing queue from one with nothing to read.
    return forward<&PlatformBackend::readQueue>(ERROR_QUE_INVALID_HANDLE, hq, pRequest, pcbData,
                                                ppbuf, element, wait, ppriority, hsem);
}
APIRET DosCloseQueue(HQUEUE hq) {
    return forward<&PlatformBackend::closeQueue>(ERROR_QUE_INVALID_HANDLE, hq);
}

HAB WinInitialize(ULONG flOptions) {
    // forward deduces its result type from this argument: HAB{0} makes it HAB, where a bare 0
    // would make it int and send the handle through that type.
    return forward<&PlatformBackend::winInitialize>(HAB{0}, flOptions);
}
BOOL WinTerminate(HAB hab) { return forward<&PlatformBackend::winTerminate>(FALSE, hab); }
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg) {
    return forward<&PlatformBackend::winCreateMsgQueue>(HMQ{0}, hab, cmsg);
}
BOOL WinDestroyMsgQueue(HMQ hmq) {
    return forward<&PlatformBackend::winDestroyMsgQueue>(FALSE, hmq);
}
ULONG WinQuerySwitchList(HAB hab, PSWBLOCK pswblk, ULONG usDataLength) {
    // A count of 0 reads as an empty switch list; the block itself is left as the caller passed
    // it.
    return forward<&PlatformBackend::winQuerySwitchList>(ULONG{0}, hab, pswblk, usDataLength);
}
ULONG WinQuerySwitchTitle(HSWITCH hswitch, ULONG cbTitle, PCHAR pszTitle) {
    // On the fail value no NUL is written to the title buffer, so a length of 0 does not promise
    // an empty string there.
    return forward<&PlatformBackend::winQuerySwitchTitle>(ULONG{0}, hswitch, cbTitle, pszTitle);
}
ULONG WinQueryWindowApp(HWND hwnd, ULONG index, ULONG cbApp, PCHAR pszApp) {
    return forward<&PlatformBackend::winQueryWindowApp>(ULONG{0}, hwnd, index, cbApp, pszApp);
}
BOOL WinQueryWindowState(HWND hwnd, PWINSTATE pws) {
    return forward<&PlatformBackend::winQueryWindowState>(FALSE, hwnd, pws);
}
APIRET WinSetWindowState(HWND hwnd, ULONG what, LONG value) {
    return forward<&PlatformBackend::winSetWindowState>(APIRET{ERROR_NOT_SUPPORTED}, hwnd, what,
                                                        value);
}
ERRORID WinGetLastError(HAB hab) {
    // 0 means no error recorded. Without a backend the failure of an earlier Win call therefore
    // shows only in that call's own result.
    return forward<&PlatformBackend::winGetLastError>(ERRORID{0}, hab);
}
HWND WinWindowFromID(HWND hwndParent, ULONG id) {
    return forward<&PlatformBackend::winWindowFromID>(HWND{0}, hwndParent, id);
}
BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp) {
    return forward<&PlatformBackend::winQueryWindowPos>(FALSE, hwnd, pswp);
}
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
    return forward<&PlatformBackend::winSetWindowPos>(FALSE, hwnd, hwndInsertBehind, x, y, cx, cy,
                                                      fl);
}
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return forward<&PlatformBackend::winPostMsg>(FALSE, hwnd, msg, mp1, mp2);
}
BOOL WinFocusChange(HWND hwndDesktop, HWND hwndNewFocus, ULONG flFocusChange) {
    return forward<&PlatformBackend::winFocusChange>(FALSE, hwndDesktop, hwndNewFocus,
                                                     flFocusChange);
}
ULONG WinChangeSwitchEntry(HSWITCH hswitch, PSWCNTRL pswctl) {
    // The fail value is 1, unlike the 0 of the other ULONG calls, because this call reports
    // success as 0.
    return forward<&PlatformBackend::winChangeSwitchEntry>(ULONG{1}, hswitch, pswctl);
}
LONG WinQuerySysValue(HWND hwndDesktop, LONG iSysValue) {
    // 0 can also be a real system value, so this result alone does not show that the call went
    // unserved.
    return forward<&PlatformBackend::winQuerySysValue>(LONG{0}, hwndDesktop, iSysValue);
}
