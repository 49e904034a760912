// Ending host processes: SIGTERM for DosKillProcess, and SIGKILL for the
// forced request, which names only the low 16 bits of a pid. A pid that the
// latest process reading listed is signalled only while it is that process,
// and the tool never signals itself.
#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <map>

#include "platform/host/process/host_proc_reader.h"
#include "platform/host/process/host_process.h"

namespace {

// The plain kill refused last, for the forced request that follows it; 0 for none.
pid_t lastRefused = 0;

// The processes sent SIGTERM, by start time: one that ignores it and is still
// there when asked again has its kill pending, and the forced kill follows.
std::map<pid_t, unsigned long long> termSent;

// Only 1..INT_MAX names one process: 0 and the values that become negative
// as pid_t would signal a process group or every process.
bool signallable(PID pid) { return pid >= 1 && pid <= static_cast<PID>(INT_MAX); }

bool term_sent_before(pid_t pid) {
    auto it = termSent.find(pid);
    unsigned long long startTime = 0;
    return it != termSent.end() && host_proc_start_time(static_cast<PID>(pid), &startTime) &&
           startTime == it->second;
}

// A descriptor that pins the process `pid`, -1 where pidfds are missing (or
// not allowed); ESRCH in *error when there is no such process.
int pin_process(pid_t pid, int* error) {
    *error = 0;
#ifdef SYS_pidfd_open
    int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0 && errno == ESRCH) *error = ESRCH;
    return fd;
#else
    (void)pid;
    return -1;
#endif
}

int signal_pinned(int fd, pid_t pid, int signal) {
#ifdef SYS_pidfd_send_signal
    if (fd >= 0) return static_cast<int>(syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0));
#endif
    return kill(pid, signal);
}

bool is_stopped(pid_t pid) {
    ProcStatText text;
    ProcStat f;
    return proc_read_stat(static_cast<PID>(pid), text, &f) && f.state == 'T';
}

// Signals `pid` only while it is the process the latest reading listed.
// Through a pidfd the process is pinned before that check, so its pid cannot
// pass to another between the check and the signal; without pidfds the check
// comes right before kill(2). A stopped process is woken for a SIGTERM, which
// it would otherwise keep pending.
APIRET send(pid_t pid, int signal) {
    int error = 0;
    int fd = pin_process(pid, &error);
    APIRET rc = NO_ERROR;
    if (error != 0 || host_listed_process_gone(static_cast<PID>(pid))) {
        rc = ERROR_INVALID_PROCID;
    } else if (signal_pinned(fd, pid, signal) != 0) {
        rc = host_errno_code(errno);
    } else if (signal == SIGTERM && is_stopped(pid)) {
        signal_pinned(fd, pid, SIGCONT);
    }
    if (fd >= 0) close(fd);
    return rc;
}

APIRET send_term(pid_t pid) {
    if (host_proc_signal_pending(static_cast<PID>(pid), SIGTERM) || term_sent_before(pid))
        return ERROR_SIGNAL_PENDING;
    APIRET rc = send(pid, SIGTERM);
    unsigned long long startTime = 0;
    if (rc == NO_ERROR && host_proc_start_time(static_cast<PID>(pid), &startTime))
        termSent[pid] = startTime;
    return rc;
}

}  // namespace

APIRET host_kill_process(ULONG action, PID pid) {
    if (action != DKP_PROCESS && action != DKP_PROCESSTREE) return ERROR_INVALID_PARAMETER;
    lastRefused = 0;
    if (!signallable(pid) || host_listed_process_gone(pid)) return ERROR_INVALID_PROCID;
    if (pid == static_cast<PID>(getpid())) return ERROR_ACCESS_DENIED;
    auto target = static_cast<pid_t>(pid);
    APIRET rc = send_term(target);
    // A process that is not there is no target for the forced kill either:
    // its pid may name another process by then.
    if (rc != NO_ERROR && rc != ERROR_INVALID_PROCID) lastRefused = target;
    return rc;
}

APIRET host_force_kill(USHORT pid16) {
    pid_t target = lastRefused;
    if (target == 0 || (static_cast<PID>(target) & 0xFFFF) != pid16) return ERROR_INVALID_PROCID;
    lastRefused = 0;
    return send(target, SIGKILL);
}
