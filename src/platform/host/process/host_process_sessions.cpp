// Sessions and queues on the host: DosStartSession starts a copy of a program
// as a child process that counts itself a PM process, and its termination
// queue hands back the copy's exit status.
#include "platform/common/session_copies.h"
#include "platform/host/process/host_process.h"

namespace {

SessionTable sessions;

}  // namespace

APIRET host_create_queue(PHQUEUE phq, ULONG, PCSZ pszName) {
    if (phq == nullptr || pszName == nullptr) return ERROR_INVALID_PARAMETER;
    if (session_queue_named(sessions, pszName) != nullptr) return ERROR_QUE_DUPLICATE;
    *phq = session_queue_open(sessions, pszName);
    return NO_ERROR;
}

APIRET host_start_session(PSTARTDATA psd, PULONG pidSession, PPID ppid) {
    if (psd == nullptr || psd->PgmName == nullptr) return ERROR_INVALID_PARAMETER;
    SessionQueue* q = session_queue_named(sessions, psd->TermQ);
    if (q == nullptr) return ERROR_QUE_NAME_NOT_EXIST;
    // The copy counts itself a PM process, so it never starts a copy again.
    pid_t child = 0;
    if (session_spawn_copy(*psd, kHostPmCopyVariable, "1", &child) != 0)
        return ERROR_SMG_START_FAILED;
    ULONG session = session_add_child(sessions, *q, child, static_cast<PID>(child));
    if (pidSession != nullptr) *pidSession = session;
    if (ppid != nullptr) *ppid = static_cast<PID>(child);
    return NO_ERROR;
}

APIRET host_read_queue(HQUEUE hq, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf, ULONG,
                       BOOL32 wait, PBYTE ppriority, HEV) {
    SessionQueue* q = session_queue(sessions, hq);
    if (q == nullptr) return ERROR_QUE_INVALID_HANDLE;
    return session_read_notice(*q, pRequest, pcbData, ppbuf, wait, ppriority);
}

APIRET host_close_queue(HQUEUE hq) {
    return sessions.queues.erase(hq) == 1 ? NO_ERROR : ERROR_QUE_INVALID_HANDLE;
}
