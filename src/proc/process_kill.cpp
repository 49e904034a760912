// Process termination through DosKillProcess and the "/dev/fastio$" driver.
#include "proc/process_kill.h"

#include <algorithm>
#include <cstdio>

#include "msg/messages.h"
#include "platform/system_files.h"
#include "proc/program_lookup.h"

namespace {

// A process that takes its time to end is given this long, all of them
// together, before it is killed by force.
constexpr ULONG kGraceMs = 5000;
// A forced kill ends a process at once unless it is stuck in the system.
constexpr ULONG kForcedGraceMs = 1000;
// The first looks come soon, as most processes end within a few milliseconds.
constexpr ULONG kFirstLookMs = 5;
constexpr ULONG kLongestLookMs = 100;
constexpr ULONG kModuleNameSize = 260;

// The forced kill through the fast-I/O driver: true when it killed the process.
// False without a word when the driver is not installed.
bool force_kill(ULONG pid) {
    HFILE device = 0;
    ULONG action = 0;
    if (DosOpen(kFastIoDevice, &device, &action, 0, FILE_SYSTEM, OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_FLAGS_NOINHERIT | OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY,
                nullptr) != NO_ERROR) {
        return false;
    }
    msg_print(MSG_FORCE_KILL, NO_ERROR);
    auto pid16 = static_cast<USHORT>(pid);
    ULONG parmLength = sizeof pid16;
    APIRET rc = DosDevIOCtl(device, kFastIoCategory, kFastIoForceKill, &pid16, sizeof pid16,
                            &parmLength, nullptr, 0, nullptr);
    msg_print(rc == NO_ERROR ? MSG_KILL_OK : MSG_KILL_FAILED, NO_ERROR);
    DosClose(device);
    return rc == NO_ERROR;
}

void print_refusal(ULONG pid, APIRET rc) {
    if (rc == ERROR_SIGNAL_PENDING) {
        std::printf("Kill already pending for process pid %04x\n", pid);
    } else {
        std::printf("Error killing process pid %04x (rc=%u)\n", pid, rc);
    }
    std::fflush(stdout);
}

// What follows a refused plain kill: the forced kill, else the report.
APIRET after_refusal(ULONG pid, APIRET rc) {
    if (force_kill(pid)) return NO_ERROR;
    print_refusal(pid, rc);
    return rc;
}

bool module_name(HMODULE module, char (&name)[kModuleNameSize]) {
    return DosQueryModuleName(module, sizeof name, name) == NO_ERROR;
}

bool same_name(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        auto x = static_cast<unsigned char>(*a);
        auto y = static_cast<unsigned char>(*b);
        if ((x >= 'a' && x <= 'z' ? x - 32 : x) != (y >= 'a' && y <= 'z' ? y - 32 : y))
            return false;
    }
    return *a == *b;
}

// True when the process `pid` of the snapshot runs the tool's own executable.
bool runs_own_module(const ProcessSnapshot* snapshot, const PIB* pib, ULONG pid) {
    char own[kModuleNameSize];
    char other[kModuleNameSize];
    if (!module_name(pib->pib_hmte, own)) return false;
    for (const QSPREC* r = snapshot_first(snapshot); r != nullptr; r = snapshot_next(snapshot, r)) {
        if (r->pid == pid) return module_name(r->hMte, other) && same_name(own, other);
    }
    return false;
}

// Waits until every process of `pids` has gone or `limitMs` have passed;
// those still running stay in `pids`.
void wait_until_gone(std::vector<ULONG>& pids, ULONG limitMs) {
    ULONG waited = 0;
    ULONG step = kFirstLookMs;
    for (;;) {
        std::erase_if(pids, [](ULONG pid) { return !process_running(pid); });
        if (pids.empty() || waited >= limitMs) return;
        step = std::min({step, limitMs - waited, kLongestLookMs});
        DosSleep(step);
        waited += step;
        step *= 2;
    }
}

}  // namespace

APIRET kill_program(ULONG pid) {
    APIRET rc = DosKillProcess(DKP_PROCESS, pid);
    return rc == NO_ERROR ? NO_ERROR : after_refusal(pid, rc);
}

bool process_running(ULONG pid) {
    if (pid == 0) return false;
    SingleProcess one{};
    if (query_single_process(pid, &one) == NO_ERROR) return one.running;
    // Without the service for one process: a picture of all of them.
    ProcessSnapshot* all = nullptr;
    bool running = proc_snapshot_create(&all) != NO_ERROR ||
                   find_process_by_pid(all, pid, nullptr) == NO_ERROR;
    proc_snapshot_free(all);
    return running;
}

bool is_own_process(const ProcessSnapshot* snapshot, ULONG pid) {
    PTIB tib = nullptr;
    PPIB pib = nullptr;
    if (DosGetInfoBlocks(&tib, &pib) != NO_ERROR) return false;
    if (pid == pib->pib_ulpid) return true;
    return pib->pib_ultype == PT_PM && pid == pib->pib_ulppid &&
           runs_own_module(snapshot, pib, pid);
}

void kill_begin(KillBatch& batch, ULONG pid) {
    if (std::find(batch.asked.begin(), batch.asked.end(), pid) != batch.asked.end()) return;
    batch.asked.push_back(pid);
    APIRET rc = DosKillProcess(DKP_PROCESS, pid);
    // A process that ended by itself since it was found needs no kill.
    if (rc == ERROR_INVALID_PROCID && pid != 0 && !process_running(pid)) return;
    if (rc != NO_ERROR) rc = after_refusal(pid, rc);
    if (rc == NO_ERROR) {
        batch.signalled.push_back(pid);
    } else if (batch.failed == NO_ERROR) {
        batch.failed = rc;
    }
}

APIRET kill_finish(KillBatch& batch) {
    wait_until_gone(batch.signalled, kGraceMs);
    std::vector<ULONG> forced;
    for (ULONG pid : batch.signalled) {
        // Asked again, the system answers that the kill is pending, and the
        // forced kill follows.
        APIRET rc = kill_program(pid);
        if (rc == NO_ERROR) {
            forced.push_back(pid);
        } else if (batch.failed == NO_ERROR) {
            batch.failed = rc;
        }
    }
    batch.signalled.clear();
    wait_until_gone(forced, kForcedGraceMs);
    for (ULONG pid : forced) {
        print_refusal(pid, ERROR_SIGNAL_PENDING);
        if (batch.failed == NO_ERROR) batch.failed = ERROR_SIGNAL_PENDING;
    }
    return batch.failed;
}
