// A window owner's terminal shell found through the process table just read:
// children started before and after the reading, one that has ended, and
// children that end while they are read; and without a reading, children
// started by another thread and the session leaders a Wayland window counts.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/host/desktop_interface.h"
#include "platform/host/host_desktop_session.h"
#include "process_children.h"

namespace {

using TerminalShell = HostProcessTest;

PID shell_of_window(unsigned long window) {
    ChildrenCache cache;
    return terminal_shell(static_cast<PID>(getpid()), window, &cache);
}

std::vector<std::string> with_window(unsigned long window) {
    return {"env", "WINDOWID=" + std::to_string(window), "sleep", "3600"};
}

TEST_F(TerminalShell, FindsChildrenStartedBeforeAndAfterTheReading) {
    Child before(with_window(4201));
    ASSERT_TRUE(eventually([&] { return proc_exe(before.pid()).ends_with("/sleep"); }));
    ASSERT_FALSE(take_snapshot().empty());
    Child after(with_window(4202));
    ASSERT_TRUE(eventually([&] { return proc_exe(after.pid()).ends_with("/sleep"); }));
    EXPECT_EQ(shell_of_window(4201), static_cast<PID>(before.pid()));
    EXPECT_EQ(shell_of_window(4202), static_cast<PID>(after.pid()));
    EXPECT_EQ(shell_of_window(4203), 0u);
}

TEST_F(TerminalShell, LeavesOutAChildThatEndedSinceTheReading) {
    PID ended = 0;
    {
        Child gone(with_window(4301));
        ASSERT_TRUE(eventually([&] { return proc_exe(gone.pid()).ends_with("/sleep"); }));
        ASSERT_FALSE(take_snapshot().empty());
        ASSERT_EQ(shell_of_window(4301), static_cast<PID>(gone.pid()));
        ended = static_cast<PID>(gone.pid());
    }
    EXPECT_EQ(proc_state(static_cast<pid_t>(ended)), 0);
    EXPECT_EQ(shell_of_window(4301), 0u);
}

// A child that ends between the opening and the reading of its files reads
// as gone; the look must not fail with it.
TEST_F(TerminalShell, OutlivesChildrenEndingWhileTheyAreRead) {
    Child shell(with_window(4401));
    ASSERT_TRUE(eventually([&] { return proc_exe(shell.pid()).ends_with("/sleep"); }));
    ASSERT_FALSE(take_snapshot().empty());
    std::atomic<bool> stop = false;
    std::thread churn([&stop] {
        while (!stop) {
            pid_t p = fork();
            if (p == 0) _exit(0);
            if (p > 0) waitpid(p, nullptr, 0);
        }
    });
    for (int i = 0; i < 3000; ++i) {
        if (shell_of_window(4401) != static_cast<PID>(shell.pid())) ADD_FAILURE() << "round " << i;
    }
    stop = true;
    churn.join();
}

// A new pseudo-terminal's slave side, to be a child's controlling terminal.
struct Pty {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    int slave = -1;
    Pty() {
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    }
    ~Pty() {
        if (slave >= 0) close(slave);
        if (master >= 0) close(master);
    }
};

// A session leader on its own pseudo-terminal, as a terminal starts its shell.
std::unique_ptr<Child> start_leader(const Pty& pty) {
    auto c = std::make_unique<Child>(std::vector<std::string>{"setsid", "-c", "sleep", "3600"},
                                     Child::Options{.stdinFd = pty.slave});
    EXPECT_TRUE(eventually([&] { return proc_exe(c->pid()).ends_with("/sleep"); }));
    return c;
}

// No table has been read in this test's process: the owner's threads' own
// lists are all there is.
TEST_F(TerminalShell, WithoutAReadingFindsChildrenOfEveryThread) {
    constexpr ULONG kWayland = DESKTOP_WAYLAND_HANDLE | 7;
    Pty first, second;
    ASSERT_GE(first.slave, 0);
    ASSERT_GE(second.slave, 0);
    std::unique_ptr<Child> byThread, leader;
    std::atomic<bool> started = false, done = false;
    // A child's parent is the thread that started it, while that thread runs.
    std::thread starter([&] {
        byThread = std::make_unique<Child>(with_window(4501));
        leader = start_leader(first);
        started = true;
        while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    ASSERT_TRUE(eventually([&] { return started.load(); }));
    ASSERT_TRUE(eventually([&] { return proc_exe(byThread->pid()).ends_with("/sleep"); }));
    EXPECT_EQ(shell_of_window(4501), static_cast<PID>(byThread->pid()));
    EXPECT_EQ(shell_of_window(kWayland), static_cast<PID>(leader->pid()));
    {
        std::unique_ptr<Child> another = start_leader(second);
        // Two sessions: neither is the window's, whichever thread started them.
        EXPECT_EQ(shell_of_window(kWayland), 0u);
        EXPECT_EQ(shell_of_window(4501), static_cast<PID>(byThread->pid()));
    }
    done = true;
    starter.join();
}

}  // namespace
