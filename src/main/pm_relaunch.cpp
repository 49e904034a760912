// The PM relaunch: a child session of the tool's own executable, waited for
// through the termination queue.
#include "main/pm_relaunch.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr ULONG kModuleNameSize = 260;
constexpr std::size_t kArgumentsSize = 780;
constexpr ULONG kHundredthsPerDay = 24 * 60 * 60 * 100;
// Names tried before giving up: two callers of one pid and hundredth collide
// (the simulated system gives all tool processes one pid), and the next name
// is usually free.
constexpr ULONG kQueueNameTries = 1000;

// "\QUEUES\TASKHERD\PPPP\HHMMSSHH": the caller's pid keeps apart callers
// that start in the same hundredth of a second.
void format_queue_name(char (&name)[40], ULONG pid, ULONG stamp) {
    std::snprintf(name, sizeof name, "\\QUEUES\\TASKHERD\\%04lX\\%02lu%02lu%02lu%02lu",
                  static_cast<unsigned long>(pid), static_cast<unsigned long>(stamp / 360000),
                  static_cast<unsigned long>(stamp / 6000 % 60),
                  static_cast<unsigned long>(stamp / 100 % 60),
                  static_cast<unsigned long>(stamp % 100));
}

// Creates the termination queue under the first name that is free, from the
// time of day on; the code of the last attempt when none was.
APIRET create_queue(ULONG pid, char (&name)[40], HQUEUE* queue) {
    DATETIME now{};
    DosGetDateTime(&now);
    ULONG stamp = ((ULONG{now.hours} * 60 + now.minutes) * 60 + now.seconds) * 100 + now.hundredths;
    APIRET rc = ERROR_QUE_DUPLICATE;
    for (ULONG i = 0; i < kQueueNameTries && rc == ERROR_QUE_DUPLICATE; ++i) {
        format_queue_name(name, pid, (stamp + i) % kHundredthsPerDay);
        rc = DosCreateQueue(queue, QUE_FIFO, name);
    }
    return rc;
}

// The argument string of the copy; false when it would not fit whole, since a
// cut command could act on another program.
bool build_arguments(const PIB* pib, ULONG pid, ProgramIdKind idKind,
                     char (&arguments)[kArgumentsSize]) {
    const char* own = pib->pib_pchcmd + std::strlen(pib->pib_pchcmd) + 1;
    int length = idKind == ProgramIdKind::ThisSession
                     ? std::snprintf(arguments, sizeof arguments, "%s /PID:0x%04x", own, pid)
                     : std::snprintf(arguments, sizeof arguments, "%s", own);
    return length >= 0 && static_cast<std::size_t>(length) < sizeof arguments;
}

APIRET start_and_wait(char* moduleName, char* arguments, char* queueName, HQUEUE queue) {
    STARTDATA sd{};
    char emptyTitle[] = "";
    sd.Length = 60;
    sd.Related = SSF_RELATED_CHILD;
    sd.FgBg = SSF_FGBG_BACK;
    sd.PgmTitle = emptyTitle;
    sd.PgmName = moduleName;
    sd.PgmInputs = arguments;
    sd.TermQ = queueName;
    sd.InheritOpt = SSF_INHERTOPT_PARENT;
    sd.SessionType = SSF_TYPE_PM;
    ULONG sessionId = 0;
    PID childPid = 0;
    APIRET rc = DosStartSession(&sd, &sessionId, &childPid);
    if (rc != NO_ERROR) return rc;
    REQUESTDATA request{};
    ULONG length = 0;
    PVOID notice = nullptr;
    BYTE priority = 0;
    rc = DosReadQueue(queue, &request, &length, &notice, 0, DCWW_WAIT, &priority, 0);
    if (rc != NO_ERROR) return rc;
    // The copy's result is the 32-bit value behind the notice's first four bytes.
    ULONG result = 0;
    if (notice != nullptr && length >= 8) std::memcpy(&result, static_cast<BYTE*>(notice) + 4, 4);
    return result;
}

}  // namespace

APIRET run_as_pm_process(bool* isPm, ULONG pid, ProgramIdKind idKind) {
    if (isPm == nullptr) return ERROR_INVALID_PARAMETER;
    PTIB tib = nullptr;
    PPIB pib = nullptr;
    APIRET rc = DosGetInfoBlocks(&tib, &pib);
    if (rc != NO_ERROR) return rc;
    *isPm = pib->pib_ultype == PT_PM;
    if (*isPm) return NO_ERROR;

    char moduleName[kModuleNameSize] = {};
    rc = DosQueryModuleName(pib->pib_hmte, sizeof moduleName, moduleName);
    if (rc != NO_ERROR) return rc;

    DosSleep(0);
    char queueName[40];
    HQUEUE queue = 0;
    rc = create_queue(pib->pib_ulpid, queueName, &queue);
    if (rc != NO_ERROR) return rc;

    char arguments[kArgumentsSize];
    rc = build_arguments(pib, pid, idKind, arguments)
             ? start_and_wait(moduleName, arguments, queueName, queue)
             : ERROR_BUFFER_OVERFLOW;
    DosCloseQueue(queue);
    return rc;
}
