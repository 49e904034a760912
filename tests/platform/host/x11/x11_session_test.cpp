// The real tool on a real desktop: its verbose listing against wmctrl's, the
// tool run inside an xterm, whose window is its own session, terminals found
// by their program, a window of another machine, and titles with control
// characters.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

#include "x11_fixture.h"

namespace {

constexpr auto npos = std::string::npos;

struct Listed {
    unsigned long pid = 0;
    std::string title;
};

// "0x%08x 0x%04x TYPE     title" lines of the verbose listing, by window.
std::map<unsigned long, Listed> tool_listing(const std::string& out) {
    std::map<unsigned long, Listed> rows;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("0x", 0) != 0) continue;
        std::istringstream fields(line);
        std::string id, pid, type, title;
        fields >> id >> pid >> type;
        std::getline(fields, title);
        title.erase(0, title.find_first_not_of(' '));
        rows[std::strtoul(id.c_str(), nullptr, 16)] = {std::strtoul(pid.c_str(), nullptr, 16),
                                                       title};
    }
    return rows;
}

// "0x00c00003  0 1234   host title" lines of wmctrl -lp, by window.
std::map<unsigned long, Listed> wmctrl_listing(const std::string& out) {
    std::map<unsigned long, Listed> rows;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string id, desk, host, title;
        unsigned long pid = 0;
        fields >> id >> desk >> pid >> host;
        std::getline(fields, title);
        title.erase(0, title.find_first_not_of(' '));
        rows[std::strtoul(id.c_str(), nullptr, 16)] = {pid, title};
    }
    return rows;
}

std::string tool(const std::string& args) {
    return std::string("env -u TASKHERD_SYSTEM LANG=C TASKHERD_LANGUAGE=eng ") + TASKHERD_BINARY +
           " " + args;
}

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return s;
}

}  // namespace

using DesktopTool = DesktopTest;

TEST_F(DesktopTool, VerboseListingMatchesWmctrl) {
    ASSERT_NE(client("alpha window") * client("beta no pid", {"-no-pid"}), 0u);
    x.spawn({"xlogo"});
    ASSERT_NE(x.wait_window("xlogo"), 0u);
    std::map<unsigned long, Listed> ours, theirs;
    bool same = eventually([&] {
        theirs = wmctrl_listing(x.run("wmctrl -lp"));
        ours = tool_listing(x.run(tool("/V")));
        if (ours.size() != theirs.size() || ours.size() < 3) return false;
        for (const auto& [w, row] : theirs) {
            auto it = ours.find(w);
            if (it == ours.end() || it->second.title != row.title) return false;
            if (row.pid != 0 && it->second.pid != row.pid) return false;
        }
        return true;
    });
    EXPECT_TRUE(same) << x.run("wmctrl -lp") << "\n" << x.run(tool("/V"));
    // Where wmctrl has no pid (xlogo, the client without one) we still have it.
    for (const auto& [w, row] : theirs) {
        if (row.pid == 0) {
            EXPECT_NE(ours[w].pid, 0u) << row.title;
        }
    }
}

TEST_F(DesktopTool, RunsInsideAnXtermAsItsSession) {
    std::string dir = ::testing::TempDir() + "taskherd_session_" + std::to_string(getpid());
    std::string query = dir + ".query", minimize = dir + ".min";
    // The shell may run before the manager lists xterm's window: /MIN waits.
    std::string script = tool("/Q") + "; echo $? > " + query + "; " + tool("/MIN /WAIT:10") +
                         "; echo $? > " + minimize + "; exec cat";
    pid_t term = x.spawn({"xterm", "-T", "own session", "-e", "sh", "-c", script});
    unsigned long w = x.wait_window_of(term);
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(eventually([&] { return !read_text(minimize).empty(); }, 15000));
    EXPECT_EQ(read_text(query), "0\n");
    EXPECT_EQ(read_text(minimize), "0\n");
    EXPECT_TRUE(eventually([&] { return x.xprop(w, "WM_STATE").find("Iconic") != npos; }))
        << x.xprop(w, "WM_STATE");
    std::remove(query.c_str());
    std::remove(minimize.c_str());
}

TEST_F(DesktopTool, InsideTmuxOrScreenTheSessionIsTheTerminal) {
    REQUIRE_PROGRAMS("tmux", "screen");
    std::string tag = std::to_string(getpid());
    struct Case {
        std::string name;
        std::vector<std::string> command;  // runs the script below in a session of its own
    };
    // Private sockets: tmux under TMUX_TMPDIR, screen under SCREENDIR.
    const Case cases[] = {
        {"tmux", {"tmux", "-L", "th" + tag, "-f", "/dev/null", "new-session"}},
        {"screen", {"screen", "-S", "th" + tag}},
    };
    std::string screens = x.home + "/screens";
    mkdir(screens.c_str(), 0700);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string query = x.home + "/" + c.name + ".query",
                    minimize = x.home + "/" + c.name + ".min";
        // cat keeps the session, and so the window, until the end of the test.
        std::string script = tool("/Q") + "; echo $? > " + query + "; " + tool("/MIN /WAIT:10") +
                             "; echo $? > " + minimize + "; exec cat";
        std::vector<std::string> argv = {"xterm", "-T", c.name + " session", "-e"};
        argv.insert(argv.end(), c.command.begin(), c.command.end());
        argv.insert(argv.end(), {"sh", "-c", script});
        pid_t term = x.spawn(argv, {{"TMUX_TMPDIR", x.home}, {"SCREENDIR", screens}});
        unsigned long w = x.wait_window_of(term);
        ASSERT_NE(w, 0u);
        ASSERT_TRUE(eventually([&] { return !read_text(minimize).empty(); }, 15000));
        EXPECT_EQ(read_text(query), "0\n");
        EXPECT_EQ(read_text(minimize), "0\n");
        EXPECT_TRUE(eventually([&] { return x.xprop(w, "WM_STATE").find("Iconic") != npos; }));
    }
    // The multiplexers' servers left our process group: ended by their own commands.
    x.run("TMUX_TMPDIR=" + x.home + " tmux -L th" + tag + " kill-server 2>/dev/null");
    x.run("SCREENDIR=" + screens + " screen -S th" + tag + " -X quit 2>/dev/null");
}

TEST_F(DesktopTool, WaitAsksAgainUntilTheSessionsWindowIsListed) {
    std::string result = x.home + "/wait.result";
    // The tool starts before its session's window exists: the shell that
    // will own it becomes the window's program a second later.
    std::string script = "(" + tool("/Q /WAIT:10") + " >/dev/null 2>&1; echo $? > " + result +
                         ") & sleep 1; exec " + TEST_CLIENT + " -title late";
    x.spawn({"sh", "-c", script});
    ASSERT_TRUE(eventually([&] { return !read_text(result).empty(); }, 15000));
    EXPECT_EQ(read_text(result), "0\n");
}

namespace {

// A copy of `program` under a name no other process on the machine has.
std::string private_copy(XDesktop& x, const std::string& program, const std::string& name) {
    std::string path = x.home + "/" + name;
    x.run("cp \"$(command -v " + program + ")\" " + path);
    return path;
}

}  // namespace

TEST_F(DesktopTool, TerminalsAreFoundByTheirProgramAndByWhatRunsInside) {
    REQUIRE_PROGRAMS("xfce4-terminal");
    std::string tag = std::to_string(getpid());
    std::string term = private_copy(x, "xterm", "thterm" + tag);
    std::string inside = private_copy(x, "cat", "thcat" + tag);
    unsigned long w = x.wait_window_of(x.spawn({term, "-T", "by name", "-e", inside}));
    ASSERT_NE(w, 0u);
    auto code = [&](const std::string& args) {
        return x.run(tool(args) + " >/dev/null 2>&1; echo $?");
    };
    EXPECT_EQ(code("/Q /E:thterm" + tag), "0\n");
    // The program inside the terminal selects the terminal's window.
    EXPECT_EQ(code("/Q /E:thcat" + tag), "0\n");
    EXPECT_EQ(code("/MIN /E:thterm" + tag), "0\n");
    EXPECT_TRUE(eventually([&] { return x.xprop(w, "WM_STATE").find("Iconic") != npos; }));
    std::string xfce = private_copy(x, "xfce4-terminal", "thxfce" + tag);
    x.spawn({xfce, "--disable-server", "-T", "xfce term", "-x", inside});
    ASSERT_NE(x.wait_window("xfce term", 15000), 0u);
    EXPECT_TRUE(eventually([&] { return code("/Q /E:thxfce" + tag) == "0\n"; }));
}

TEST_F(DesktopTool, AWindowFromAnotherMachineIsNeverKilled) {
    pid_t bystander = x.spawn({"sleep", "60"});
    ASSERT_NE(
        client("from afar", {"-machine", "elsewhere.example", "-pid", std::to_string(bystander)}),
        0u);
    std::string listing = x.run(tool("/V"));
    EXPECT_NE(listing.find(" 0x0000 PM       from afar"), npos) << listing;
    x.run(tool("/K \"from afar\"") + " >/dev/null 2>&1");
    // Still running: a pid of another machine names no process here.
    EXPECT_EQ(kill(bystander, 0), 0);
    EXPECT_EQ(waitpid(bystander, nullptr, WNOHANG), 0);
}

TEST_F(DesktopTool, EveryTitleIsOneLineOfTheListing) {
    x.spawn({TEST_CLIENT, "-title", "first\nsecond\x1b[2J"});
    std::string listing;
    ASSERT_TRUE(eventually([&] {
        listing = x.run(tool("/L"));
        return listing.find("first second [2J\n") != npos;
    })) << listing;
    EXPECT_EQ(listing.find('\x1b'), npos);
}
