// A window owner's terminal shell found through the process table just read:
// children started before and after the reading, one that has ended, and
// children that end while they are read.
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/host/desktop/host_desktop_session.h"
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

}  // namespace
