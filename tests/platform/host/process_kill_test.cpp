// Ending host processes: SIGTERM, the pending signal, the forced kill through
// "/dev/fastio$", and the pids that must never be signalled. Every signal
// goes to a child the test started.
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include "process_children.h"

namespace {

using ProcessKill = HostProcessTest;

constexpr ULONG kFastIoCategory = 0x76;
constexpr ULONG kFastIoForceKill = 0x65;

APIRET force_kill(USHORT pid16) {
    HFILE device = 0;
    ULONG action = 0;
    APIRET rc = DosOpen("/dev/fastio$", &device, &action, 0, FILE_SYSTEM,
                        OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY, nullptr);
    if (rc != NO_ERROR) return rc;
    ULONG parmLength = sizeof pid16;
    rc = DosDevIOCtl(device, kFastIoCategory, kFastIoForceKill, &pid16, sizeof pid16, &parmLength,
                     nullptr, 0, nullptr);
    DosClose(device);
    return rc;
}

USHORT low16(pid_t pid) { return static_cast<USHORT>(pid & 0xFFFF); }

TEST_F(ProcessKill, SendsSigterm) {
    Child child({"sleep", "30"});
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, static_cast<PID>(child.pid())), NO_ERROR);
    EXPECT_EQ(child.wait_for_signal(), SIGTERM);
}

TEST_F(ProcessKill, PendingSigtermGives162AndTheForcedKillEndsIt) {
    Child child({"sleep", "30"}, {.blockTerm = true});
    auto pid = static_cast<PID>(child.pid());
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, pid), NO_ERROR);
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, pid), ERROR_SIGNAL_PENDING);
    EXPECT_TRUE(child.running());
    EXPECT_EQ(force_kill(low16(child.pid()) ^ 1), ERROR_INVALID_PROCID);
    EXPECT_TRUE(child.running());
    EXPECT_EQ(force_kill(low16(child.pid())), NO_ERROR);
    EXPECT_EQ(child.wait_for_signal(), SIGKILL);
}

TEST_F(ProcessKill, ForcedKillNeedsAPlainKillRefusedJustBefore) {
    Child child({"sleep", "30"}, {.blockTerm = true});
    auto pid = static_cast<PID>(child.pid());
    // Nothing refused: the 16 bits alone must not pick a process.
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, pid), NO_ERROR);
    EXPECT_EQ(force_kill(low16(child.pid())), ERROR_INVALID_PROCID);
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, pid), ERROR_SIGNAL_PENDING);
    EXPECT_EQ(force_kill(low16(child.pid())), NO_ERROR);
    EXPECT_EQ(child.wait_for_signal(), SIGKILL);
    // One refusal allows one forced kill.
    EXPECT_EQ(force_kill(low16(child.pid())), ERROR_INVALID_PROCID);
}

TEST_F(ProcessKill, RefusesPidsThatNameNoSingleProcess) {
    // SIGTERM blocked here: a signal to our group or to every process would
    // stay pending in this thread for the check below.
    sigset_t term, old;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &term, &old), 0);
    Child gone({"true"});
    ASSERT_EQ(gone.wait_for_signal(), 0);
    for (PID pid : {PID{0}, PID{0xFFFFFFFF}, PID{0x80000000}, PID{0xFFFF8000},
                    static_cast<PID>(INT_MAX), static_cast<PID>(gone.pid())}) {
        EXPECT_EQ(DosKillProcess(DKP_PROCESS, pid), ERROR_INVALID_PROCID) << pid;
        EXPECT_EQ(force_kill(static_cast<USHORT>(pid)), ERROR_INVALID_PROCID) << pid;
    }
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGTERM));
    EXPECT_FALSE(sigismember(&pending, SIGKILL));
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

TEST_F(ProcessKill, ProcessOfAnotherUserGivesAccessDenied) {
    Child target({"sleep", "30"});
    if (geteuid() != 0) {
        EXPECT_EQ(DosKillProcess(DKP_PROCESS, 1), ERROR_ACCESS_DENIED);
        return;
    }
    // As root, an unprivileged child of ours asks to kill our sleep.
    pid_t asker = fork();
    ASSERT_GE(asker, 0);
    if (asker == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
        _exit(static_cast<int>(DosKillProcess(DKP_PROCESS, static_cast<PID>(target.pid()))));
    }
    int status = 0;
    ASSERT_EQ(waitpid(asker, &status, 0), asker);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(target.running());
}

// A process that the latest reading listed is signalled only while it is
// that process: once it has ended (here a zombie that kill(2) would still
// accept) its pid is refused, and no forced kill follows.
TEST_F(ProcessKill, ListedProcessThatEndedIsNotSignalled) {
    Child child({"sleep", "30"});
    take_snapshot();
    Child later({"sleep", "30"});
    kill(child.pid(), SIGKILL);
    ASSERT_TRUE(eventually([&] { return proc_state(child.pid()) == 'Z'; }));
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, static_cast<PID>(child.pid())), ERROR_INVALID_PROCID);
    EXPECT_EQ(force_kill(low16(child.pid())), ERROR_INVALID_PROCID);
    // A pid the reading did not hold is the caller's to name.
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, static_cast<PID>(later.pid())), NO_ERROR);
    EXPECT_EQ(later.wait_for_signal(), SIGTERM);
}

// SIGTERM ignored: asked again while it is still there, the kill is pending,
// so that the forced one follows.
TEST_F(ProcessKill, SecondRequestOfAProcessThatIgnoredSigtermIsPending) {
    Child child({"sh", "-c", "trap '' TERM; exec sleep 30"});
    ASSERT_TRUE(eventually([&] { return proc_exe(child.pid()).ends_with("/sleep"); }));
    auto pid = static_cast<PID>(child.pid());
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, pid), NO_ERROR);
    EXPECT_EQ(child.wait_for_signal(std::chrono::milliseconds(200)), -1);
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, pid), ERROR_SIGNAL_PENDING);
    EXPECT_EQ(force_kill(low16(child.pid())), NO_ERROR);
    EXPECT_EQ(child.wait_for_signal(), SIGKILL);
}

TEST_F(ProcessKill, UnknownActionIsRefused) {
    Child child({"sleep", "30"});
    EXPECT_EQ(DosKillProcess(7, static_cast<PID>(child.pid())), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(child.running());
}

}  // namespace
