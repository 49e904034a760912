// What the tool on the host reaches, traced with strace: a command that needs
// no desktop connects to nothing, and a desktop's own library is opened only
// when that desktop is tried. Every desktop the environment could name points
// at a socket nobody serves, so that any attempt shows as a connect call.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Trace {
    int exitCode = -1;
    std::string calls;  // strace's lines
};

bool strace_installed() { return fs::exists("/usr/bin/strace") || fs::exists("/bin/strace"); }

// A display number without a server socket, so that X11 finds nobody there.
std::string absent_display() {
    int n = 64000 + static_cast<int>(getpid() % 1000);
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) ++n;
    return ":" + std::to_string(n);
}

class HostReach : public testing::Test {
protected:
    void SetUp() override {
        if (!strace_installed()) {
            if (std::getenv("CI") != nullptr) FAIL() << "strace is not installed";
            GTEST_SKIP() << "strace is not installed (scripts/install-deps.sh)";
        }
        char dir[] = "/tmp/taskherd-reach-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // The environment of a desktop session whose servers are all absent;
    // `wayland` adds the Wayland desktops to the probe.
    std::map<std::string, std::string> absent_desktops(bool wayland) const {
        std::map<std::string, std::string> env = {
            {"DISPLAY", absent_display()},
            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir_ + "/bus"},
            {"XDG_RUNTIME_DIR", dir_},
            {"SWAYSOCK", dir_ + "/sway"},
        };
        if (wayland) env["WAYLAND_DISPLAY"] = dir_ + "/wayland";
        return env;
    }

    // Runs `argv` (found in PATH) in `env` on top of ours, without any
    // desktop the caller did not name; its exit code, and what it wrote on
    // standard error into `err`.
    int run(std::vector<std::string> argv, const std::map<std::string, std::string>& env,
            std::string* err) const {
        std::vector<std::string> envp;
        for (char** e = environ; *e != nullptr; ++e) {
            std::string entry = *e;
            std::string name = entry.substr(0, entry.find('='));
            bool replaced = env.count(name) != 0 || name == "TASKHERD_SYSTEM" ||
                            name == "TASKHERD_DESKTOP" || name == "WAYLAND_DISPLAY";
            if (!replaced) envp.push_back(entry);
        }
        envp.push_back("TASKHERD_LANGUAGE=eng");
        for (const auto& [name, value] : env) envp.push_back(name + "=" + value);
        std::vector<char*> a, e;
        for (std::string& s : argv) a.push_back(s.data());
        for (std::string& s : envp) e.push_back(s.data());
        a.push_back(nullptr);
        e.push_back(nullptr);
        std::string errPath = dir_ + "/stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = 0;
        int status = 0;
        int code = -1;
        if (posix_spawnp(&pid, a[0], &actions, nullptr, a.data(), e.data()) == 0) {
            waitpid(pid, &status, 0);
            code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        *err = read_file(errPath);
        return code;
    }

    Trace trace(const std::vector<std::string>& args,
                const std::map<std::string, std::string>& env) const {
        std::string log = dir_ + "/trace";
        std::vector<std::string> argv = {
            "strace", "-f", "-qq", "-e", "trace=connect,openat", "-o", log, TASKHERD_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        // LeakSanitizer cannot run under ptrace, and would fail the run.
        std::map<std::string, std::string> traced = env;
        traced["ASAN_OPTIONS"] = "detect_leaks=0";
        Trace t;
        std::string err;
        t.exitCode = run(argv, traced, &err);
        t.calls = read_file(log);
        return t;
    }

    static std::string read_file(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string dir_;
};

bool has(const std::string& calls, const std::string& what) {
    return calls.find(what) != std::string::npos;
}

struct QuietCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
};

class Quiet : public HostReach, public testing::WithParamInterface<QuietCase> {};

TEST_P(Quiet, ConnectsToNothingAndLoadsNoDesktopLibrary) {
    const QuietCase& c = GetParam();
    Trace t = trace(c.args, absent_desktops(true));
    EXPECT_EQ(t.exitCode, c.exitCode);
    ASSERT_TRUE(has(t.calls, "openat(")) << "no trace was written";
    EXPECT_FALSE(has(t.calls, "connect(")) << t.calls;
    EXPECT_FALSE(has(t.calls, "libsystemd")) << t.calls;
    EXPECT_FALSE(has(t.calls, "libwayland")) << t.calls;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, Quiet,
    testing::Values(QuietCase{"Version", {"--version"}, 0}, QuietCase{"Help", {"--help"}, 0},
                    QuietCase{"HelpActions", {"/?"}, 0}, QuietCase{"HelpIds", {"/??"}, 0},
                    QuietCase{"ParseError", {"/bogus"}, 87},
                    // The size is limited to the screen only when the position is computed.
                    QuietCase{"ParseErrorAfterPos", {"/POs:1,2,3000,4000", "/bogus"}, 87},
                    QuietCase{"QueryOwnSession", {"/Q", "/TH"}, 0}),
    [](const testing::TestParamInfo<QuietCase>& info) { return info.param.name; });

TEST_F(HostReach, AnX11ListingLoadsNeitherTheBusNorTheWaylandLibrary) {
    Trace t = trace({"/L"}, absent_desktops(false));
    EXPECT_EQ(t.exitCode, 1);  // no desktop answered
    EXPECT_TRUE(has(t.calls, "connect(")) << t.calls;
    EXPECT_FALSE(has(t.calls, "libsystemd")) << t.calls;
    EXPECT_FALSE(has(t.calls, "libwayland")) << t.calls;
}

TEST_F(HostReach, TheWaylandDesktopsLoadTheirLibrariesWhenTried) {
    Trace t = trace({"/L"}, absent_desktops(true));
    EXPECT_EQ(t.exitCode, 1);
    EXPECT_TRUE(has(t.calls, "libsystemd.so.0")) << t.calls;
    EXPECT_TRUE(has(t.calls, "libwayland-client.so.0")) << t.calls;
}

}  // namespace

namespace {

struct MissingCase {
    const char* desktop;
    const char* library;
};

class MissingLibrary : public HostReach, public testing::WithParamInterface<MissingCase> {};

// The library is hidden behind an empty file in a mount namespace of the
// test's own: the desktop fails with the loader's reason and MSG_NO_PM.
TEST_P(MissingLibrary, FailsItsDesktopWithTheReason) {
    const MissingCase& c = GetParam();
    std::string err;
    if (run({"unshare", "-rm", "true"}, {}, &err) != 0) {
        GTEST_SKIP() << "no user namespaces to hide a library in";
    }
    std::string linked = std::string("/lib/x86_64-linux-gnu/") + c.library;
    if (!fs::exists(linked)) GTEST_SKIP() << linked << " is not where the loader finds it";
    auto env = absent_desktops(true);
    env["TASKHERD_DESKTOP"] = c.desktop;
    const char* hide = "mount --bind /dev/null \"$1\" && exec \"$2\" /L";
    int code =
        run({"unshare", "-rm", "sh", "-c", hide, "sh", fs::canonical(linked), TASKHERD_BINARY}, env,
            &err);
    EXPECT_EQ(code, 1);
    // The loader's reason on a line of its own, then what was looked for,
    // then no desktop.
    std::string reason = "taskherd: " + linked + ": ";
    EXPECT_EQ(err.substr(0, reason.size()), reason) << err;
    std::string tail = std::string("\nerror: no desktop found; looked for: ") + c.desktop +
                       ".\r\nerror: Presentation Manager  not available\r\n";
    EXPECT_TRUE(err.ends_with(tail)) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << err;
}

INSTANTIATE_TEST_SUITE_P(Desktops, MissingLibrary,
                         testing::Values(MissingCase{"kwin", "libsystemd.so.0"},
                                         MissingCase{"gnome", "libsystemd.so.0"},
                                         MissingCase{"wlroots", "libwayland-client.so.0"}),
                         [](const testing::TestParamInfo<MissingCase>& info) {
                             return std::string(info.param.desktop);
                         });

}  // namespace
