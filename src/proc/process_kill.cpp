// Process termination through DosKillProcess and the "/dev/fastio$" driver.
#include "proc/process_kill.h"

#include <cstdio>

#include "msg/messages.h"

namespace {

constexpr ULONG kFastioCategory = 0x76;
constexpr ULONG kFastioKill = 0x65;

// The forced kill through the fast-I/O driver: true when it killed the process.
// False without a word when the driver is not installed.
bool force_kill(ULONG pid) {
    HFILE device = 0;
    ULONG action = 0;
    if (DosOpen("/dev/fastio$", &device, &action, 0, FILE_SYSTEM, OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_FLAGS_NOINHERIT | OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY,
                nullptr) != NO_ERROR) {
        return false;
    }
    msg_print(10, NO_ERROR);
    auto pid16 = static_cast<USHORT>(pid);
    ULONG parmLength = sizeof pid16;
    APIRET rc = DosDevIOCtl(device, kFastioCategory, kFastioKill, &pid16, sizeof pid16,
                            &parmLength, nullptr, 0, nullptr);
    msg_print(rc == NO_ERROR ? 11 : 12, NO_ERROR);
    DosClose(device);
    return rc == NO_ERROR;
}

}  // namespace

APIRET kill_program(ULONG pid) {
    APIRET rc = DosKillProcess(DKP_PROCESS, pid);
    if (rc == NO_ERROR) return NO_ERROR;
    if (force_kill(pid)) return NO_ERROR;
    if (rc == ERROR_SIGNAL_PENDING) {
        std::printf("Kill already pending for process pid %04x\n", pid);
    } else {
        std::printf("Error killing process pid %04x (rc=%u)\n", pid, rc);
    }
    std::fflush(stdout);
    return rc;
}
