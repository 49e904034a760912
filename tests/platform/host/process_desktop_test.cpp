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
    ASSERT_TRUE(eventually(
        [&] { return fs::read_symlink("/proc/" + std::to_string(first) + "/exe") == client; }));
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

// The verbose listing's pid of the window titled `title` ("0x%04x"), or "".
std::string listed_pid(const std::string& listing, const std::string& title) {
    std::size_t at = listing.find(" " + title + "\n");
    if (at == std::string::npos) return "";
    std::size_t line = listing.rfind('\n', at);
    line = line == std::string::npos ? 0 : line + 1;
    return listing.substr(line + 11, listing.find(' ', line + 11) - line - 11);
}

// Run in a pid namespace of its own, the tool cannot tell the server's pids
// for its own: every window has pid 0, and a kill by title signals nothing
// that has that pid number here.
TEST_F(ProcessDesktop, ToolInAnotherPidNamespaceTakesNoWindowPid) {
    if (geteuid() != 0) GTEST_SKIP() << "a private pid namespace needs root";
    REQUIRE_PROGRAMS("unshare");
    pid_t owner = x.spawn({client, "-title", "ns owner"});
    ASSERT_NE(x.wait_window("ns owner"), 0u);
    char own[16];
    std::snprintf(own, sizeof own, "0x%04x", static_cast<unsigned>(owner));
    EXPECT_EQ(listed_pid(tool({"/V"}).output, "ns owner"), own);
    std::string inside = std::string(
                             "env -u TASKHERD_SYSTEM TASKHERD_LANGUAGE=eng unshare --pid "
                             "--fork --mount-proc --kill-child sh -c '") +
                         TASKHERD_BINARY + " /V; sleep 30 & " + TASKHERD_BINARY +
                         " /K \"ns owner\"; echo rc=$?; kill $!'";
    std::string out = x.run(inside + " 2>&1");
    EXPECT_EQ(listed_pid(out, "ns owner"), "0x0000") << out;
    EXPECT_NE(out.find("pid 0000"), std::string::npos) << out;
    EXPECT_EQ(out.find("rc=0"), std::string::npos) << out;
    EXPECT_EQ(kill(owner, 0), 0);
}

// A program started from the shell in a terminal belongs to the terminal's
// entry, as the shell does: found by its executable and by its pid, and
// /ACtivate of it activates the terminal; so does one whose parent has gone
// (started with "&" in a subshell), by the terminal's session.
TEST_F(ProcessDesktop, ProgramBelowTheShellOfATerminalIsFound) {
    REQUIRE_PROGRAMS("xterm");
    std::string job = (dir / ("thjob" + std::to_string(getpid()))).string();
    fs::copy_file("/usr/bin/sleep", job);
    std::string orphan = job + "o";
    fs::copy_file("/usr/bin/sleep", orphan);
    fs::path pidFile = dir / "job.pid";
    x.spawn({"xterm", "-T", "thterm", "-e", "sh", "-c",
             "(" + orphan + " 60 &); " + job + " 60 & echo $! > " + pidFile.string() + "; wait"});
    unsigned long terminal = x.wait_window("thterm");
    ASSERT_NE(terminal, 0u);
    ASSERT_TRUE(eventually([&] { return fs::exists(pidFile) && fs::file_size(pidFile) > 0; }));
    std::string jobPid = output_of("cat " + pidFile.string());
    jobPid.erase(jobPid.find_last_not_of("\n") + 1);
    std::string exe = "/E:" + fs::path(job).filename().string();
    EXPECT_EQ(tool({"/Q", exe}).exitCode, 0);
    EXPECT_EQ(tool({"/Q", "/Pid:" + jobPid}).exitCode, 0);
    EXPECT_EQ(tool({"/Q", "/E:" + fs::path(orphan).filename().string()}).exitCode, 0);
    x.spawn({client, "-title", "in front"});
    ASSERT_NE(x.wait_window("in front"), 0u);
    ToolResult activate = tool({"/AC", exe});
    EXPECT_EQ(activate.exitCode, 0) << activate.output;
    char active[32];
    std::snprintf(active, sizeof active, "0x%lx", terminal);
    EXPECT_TRUE(eventually([&] {
        return x.run("xprop -root _NET_ACTIVE_WINDOW").find(active) != std::string::npos;
    })) << x.run("xprop -root _NET_ACTIVE_WINDOW");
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
        eventually(
            [&] {
                std::string info = x.run("xwininfo -name " + quoted(title) + " 2>/dev/null");
                std::size_t at = info.find("Window id: ");
                if (at != std::string::npos) w = std::stoul(info.substr(at + 11), nullptr, 16);
                return w != 0;
            },
            8000);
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
