// The tool on a private X desktop, on clients this test starts: every
// instance of an executable is looked at for a window, and a refused kill of
// a selected window gives the exit code.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop_xserver.h"

namespace {

namespace fs = std::filesystem;

struct ToolResult {
    std::string output;  // standard output and error
    int exitCode = -1;
};

std::string quoted(const std::string& arg) { return "'" + arg + "'"; }

class ProcessDesktop : public ::testing::Test {
protected:
    XDesktop x;
    fs::path dir;
    std::string client;  // a copy of the test client under a name of this test's own
    std::string clientName;

    // The window manager of this fixture; "" for none.
    virtual std::string window_manager() { return "openbox"; }

    void SetUp() override {
        REQUIRE_PROGRAMS("Xvfb", "xprop", "xwininfo", "wmctrl", "setpriv");
        std::string wm = window_manager();
        if (!wm.empty()) REQUIRE_PROGRAMS(wm.c_str());
        x.probe = TEST_CLIENT;
        std::string error;
        ASSERT_TRUE(x.start(wm, &error)) << error;
        char tmp[] = "/tmp/taskherd-procdesk-XXXXXX";
        ASSERT_NE(mkdtemp(tmp), nullptr);
        dir = tmp;
        fs::permissions(dir, fs::perms::all);
        clientName = "thclient" + std::to_string(getpid());
        client = (dir / clientName).string();
        fs::copy_file(TEST_CLIENT, client);
    }
    void TearDown() override {
        x.stop();
        if (!dir.empty()) fs::remove_all(dir);
    }

    // The tool on this desktop, as this user or as the unprivileged nobody.
    ToolResult tool(const std::vector<std::string>& args, bool asNobody = false) {
        std::string command = "env -u TASKHERD_SYSTEM TASKHERD_LANGUAGE=eng ";
        if (asNobody) command += "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        command += TASKHERD_BINARY;
        for (const std::string& a : args) command += " " + quoted(a);
        std::string out = x.run(command + " 2>&1; echo \"rc=$?\"");
        ToolResult run;
        std::size_t at = out.rfind("rc=");
        if (at == std::string::npos) return run;
        run.output = out.substr(0, at);
        run.exitCode = std::stoi(out.substr(at + 3));
        return run;
    }
};

// The first instance (the lower pid) has no window; the second has one.
TEST_F(ProcessDesktop, InstanceWithoutAWindowDoesNotHideALaterOne) {
    pid_t first = x.spawn({client, "-count", "0"});
    ASSERT_TRUE(eventually([&] { return fs::read_symlink("/proc/" + std::to_string(first) +
                                                         "/exe") == client; }));
    pid_t second = x.spawn({client, "-title", "second instance"});
    ASSERT_LT(first, second) << "pids wrapped";
    unsigned long w = x.wait_window("second instance");
    ASSERT_NE(w, 0u);
    std::string exe = "/E:" + clientName;
    EXPECT_EQ(tool({"/Q", exe}).exitCode, 0);
    EXPECT_EQ(tool({"/Q", "/A", exe}).exitCode, 0);
    ToolResult list = tool({exe});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_NE(list.output.find("\nsecond instance\n"), std::string::npos) << list.output;
    ToolResult minimize = tool({"/MIN", exe});
    EXPECT_EQ(minimize.exitCode, 0) << minimize.output;
    EXPECT_TRUE(eventually([&] {
        return x.xprop(w, "WM_STATE").find("Iconic") != std::string::npos;
    })) << x.xprop(w, "WM_STATE");
}

// A window of ours (root's), killed by the unprivileged nobody: refused.
TEST_F(ProcessDesktop, KillOfAnotherUsersWindowGivesTheRefusal) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the tool as another user";
    pid_t pid = x.spawn({client, "-title", "owned by root"});
    ASSERT_NE(x.wait_window("owned by root"), 0u);
    ToolResult run = tool({"/K", "owned by root"}, true);
    char line[64];
    std::snprintf(line, sizeof line, "Error killing process pid %04x (rc=5)\n",
                  static_cast<unsigned>(pid));
    EXPECT_EQ(run.output, std::string("force killerror") + line);
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_EQ(kill(pid, 0), 0);
}

// Without a window manager a close request needs the window's own
// WM_DELETE_WINDOW protocol; a window without it is not closed, and the
// command says so.
class ProcessDesktopWithoutWm : public ProcessDesktop {
protected:
    std::string window_manager() override { return ""; }
    // The top-level window named `title`, as xwininfo finds it; 0 after a while.
    unsigned long window_named(const std::string& title) {
        unsigned long w = 0;
        eventually([&] {
            std::string info = x.run("xwininfo -name " + quoted(title) + " 2>/dev/null");
            std::size_t at = info.find("Window id: ");
            if (at != std::string::npos) w = std::stoul(info.substr(at + 11), nullptr, 16);
            return w != 0;
        }, 8000);
        return w;
    }
};

TEST_F(ProcessDesktopWithoutWm, CloseThatNoWindowTakesFails) {
    // -latin1: WM_NAME as STRING, the kind xwininfo -name compares.
    pid_t stays = x.spawn({client, "-title", "cannot close", "-latin1"});
    unsigned long w = window_named("cannot close");
    ASSERT_NE(w, 0u);
    x.run("xprop -id " + std::to_string(w) + " -remove WM_PROTOCOLS");
    ASSERT_EQ(x.xprop(w, "WM_PROTOCOLS").find("WM_DELETE_WINDOW"), std::string::npos);
    ToolResult run = tool({"/C", "cannot close"});
    // PMERR_INVALID_PARAMETER (0x1208): the desktop did not carry the close
    // out, and one line says so.
    EXPECT_EQ(run.exitCode, 0x1208 % 256) << run.output;
    char line[96];
    std::snprintf(line, sizeof line, "error: the desktop did not close window 0x%08lx in time.\n",
                  w);
    EXPECT_EQ(run.output, line);
    EXPECT_EQ(kill(stays, 0), 0);
    // Without a window manager nothing minimizes a window either.
    run = tool({"/MIN", "cannot close"});
    std::snprintf(line, sizeof line,
                  "error: the desktop did not minimize window 0x%08lx in time.\n", w);
    EXPECT_EQ(run.output, line);
    EXPECT_NE(run.exitCode, 0);
    pid_t closes = x.spawn({client, "-title", "can close", "-latin1"});
    ASSERT_NE(window_named("can close"), 0u);
    EXPECT_EQ(tool({"/C", "can close"}).exitCode, 0);
    int status = 0;
    EXPECT_TRUE(eventually([&] { return waitpid(closes, &status, WNOHANG) == closes; }));
}

}  // namespace
