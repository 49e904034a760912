// A compositor that stops answering and then goes away while a command
// waits for it: the command ends with the exit code of a failed action, and
// nothing hangs.
#include <signal.h>

#include <sstream>

#include "wayland_fixture.h"

namespace {

// sway through its IPC (true) and through the wlroots protocol (false).
class CompositorGone : public WaylandTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CompositorGone, TheWaitingCommandFailsAndEnds) {
    start_sway(GetParam());
    pid_t foot = start_foot(w, "gone");
    ASSERT_FALSE(w.wait_view(foot).is_null());
    std::string handle;
    std::istringstream listing(tool("/V", GetParam()));
    for (std::string line; std::getline(listing, line);) {
        if (line.ends_with(" gone\r") || line.ends_with(" gone")) handle = line.substr(0, 10);
    }
    ASSERT_FALSE(handle.empty()) << tool("/V", GetParam());
    pid_t sway = w.children.front();
    ASSERT_EQ(kill(sway, SIGSTOP), 0);
    std::string out =
        w.run("(sleep 0.5; kill -KILL " + std::to_string(sway) +
                  ") & timeout 20 env LANG=C TASKHERD_LANGUAGE=eng " + TASKHERD_BINARY +
                  " /MIN /HW:" + handle + " >/dev/null 2>&1; echo rc=$?",
              GetParam());
    EXPECT_NE(out, "rc=0\n");
    EXPECT_NE(out, "rc=124\n") << "the command hung";
}

INSTANTIATE_TEST_SUITE_P(Sway, CompositorGone, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Ipc" : "Wlroots"; });

}  // namespace
