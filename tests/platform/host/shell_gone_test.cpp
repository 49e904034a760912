// KWin or GNOME Shell stopping and then going away while a command waits for
// it: the command ends with the exit code of a failed action, and nothing
// hangs.
#include <gtest/gtest.h>

#include <signal.h>

#include <sstream>

#include "desktop_xserver.h"
#include "shell_session.h"

namespace {

// Runs the same test against each compositor that has an entry of this type: `start` brings it up
// in a private session, `program` is what must be installed for the test to run, and `name`
// becomes the test's suffix. The test first learns a window's handle from the tool's own listing,
// then freezes the compositor, and only then asks for the window to be minimized, so that the
// request meets a desktop that exists but cannot answer.
struct Shell {
    const char* name;
    const char* program;
    bool (*start)(ShellSession& s, std::string* error);
};

class ShellGone : public ::testing::TestWithParam<Shell> {};

TEST_P(ShellGone, TheWaitingCommandFailsAndEnds) {
    REQUIRE_PROGRAMS(GetParam().program, "dbus-daemon", "setpriv", "weston-terminal", "timeout");
    ShellSession s;
    std::string error;
    ASSERT_TRUE(GetParam().start(s, &error)) << error;
    s.spawn({"weston-terminal"});
    std::string tool = std::string("env LANG=C TASKHERD_LANGUAGE=eng ") + TASKHERD_BINARY;
    std::string handle;
    ASSERT_TRUE(eventually(
        [&] {
            // The client maps its window some time after spawn returns, so the listing is asked
            // again until a line ends in its title. The handle is the first 10 characters of that
            // line, "0x" and eight digits.
            std::istringstream listing(s.run(tool + " /V"));
            for (std::string line; std::getline(listing, line);) {
                if (line.ends_with(" Wayland Terminal")) handle = line.substr(0, 10);
            }
            return !handle.empty();
        },
        10000));
    ASSERT_EQ(kill(s.compositor, SIGSTOP), 0);
    // SIGKILL also ends a stopped process, so the compositor goes away half a second into the
    // command's wait. `timeout` exits with 124 when its 20 seconds run out, which tells a hang
    // from a failure.
    std::string out =
        s.run("(sleep 0.5; kill -KILL " + std::to_string(s.compositor) + ") & timeout 20 " + tool +
              " /MIN /HW:" + handle + " >/dev/null 2>&1; echo rc=$?");
    EXPECT_NE(out, "rc=0\n");
    EXPECT_NE(out, "rc=124\n") << "the command hung";
}

INSTANTIATE_TEST_SUITE_P(Shells, ShellGone,
                         ::testing::Values(Shell{"kwin", "kwin_wayland",
                                                 [](ShellSession& s, std::string* e) {
                                                     return s.start_kwin(false, e);
                                                 }},
                                           Shell{"gnome", "gnome-shell",
                                                 [](ShellSession& s, std::string* e) {
                                                     return s.start_gnome(GNOME_EXTENSION, e);
                                                 }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
