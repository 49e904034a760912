// The tool on a private X desktop, on clients this test starts: every
// instance of an executable is looked at for a window, and a refused kill of
// a selected window gives the exit code.
#include <gtest/gtest.h>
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

    void SetUp() override {
        REQUIRE_PROGRAMS("Xvfb", "xprop", "wmctrl", "openbox", "setpriv");
        x.probe = TEST_CLIENT;
        std::string error;
        ASSERT_TRUE(x.start("openbox", &error)) << error;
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

}  // namespace
