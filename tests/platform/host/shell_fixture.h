// The fixture of the KWin and GNOME Shell tests: one private session per
// suite (`Desktop::start` starts it where `Desktop::compositor` is
// installed), the desktop under test (`Desktop::desktop()`) connected for
// each test, and the clients a test starts ended after it.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "desktop_xserver.h"
#include "platform/host/desktop/desktop_interface.h"
#include "shell_session.h"
#include "wayland_desktop.h"

template <typename Desktop>
class ShellDesktopTest : public ::testing::Test {
protected:
    static inline ShellSession* session = nullptr;
    std::vector<pid_t> clients;

    static void SetUpTestSuite() {
        session = new ShellSession;
        if (!have_program(Desktop::compositor)) return;
        std::string error;
        if (!Desktop::start(*session, &error)) ADD_FAILURE() << error;
    }
    static void TearDownTestSuite() {
        delete session;
        session = nullptr;
    }
    void SetUp() override {
        REQUIRE_PROGRAMS(Desktop::compositor, "dbus-daemon", "setpriv", "zenity",
                         "weston-terminal");
        ASSERT_FALSE(session->dir.empty());
        session->enter();
        ASSERT_TRUE(Desktop::desktop().connect());
    }
    void TearDown() override {
        Desktop::desktop().disconnect();
        for (pid_t p : clients) session->end(p);
    }

    // Starts a client of this test.
    pid_t client(const std::vector<std::string>& argv,
                 const std::map<std::string, std::string>& extra = {}) {
        pid_t p = session->spawn(argv, extra);
        clients.push_back(p);
        return p;
    }
    // Runs the tool with `args` in the session, but with WAYLAND_DISPLAY of
    // a weston beside it, and checks that it refuses in one line to act
    // through this session's desktop.
    void expect_refused_beside_weston(const std::string& args) {
        WaylandDesktop nested;
        std::string error;
        ASSERT_TRUE(nested.start_weston(&error)) << error;
        std::string display = nested.runtimeDir + "/" + nested.socket;
        std::string out =
            session->run("WAYLAND_DISPLAY=" + display + " LANG=C TASKHERD_LANGUAGE=eng " +
                         TASKHERD_BINARY + " " + args + " 2>&1; echo rc=$?");
        EXPECT_TRUE(out.starts_with(std::string("error: the desktop ") + Desktop::desktop().name +
                                    " (pid "))
            << out;
        EXPECT_TRUE(out.ends_with(" is not the compositor of the Wayland display " + display +
                                  " (pid " + std::to_string(nested.children.front()) +
                                  ").\r\nrc=1\n"))
            << out;
    }
    // Starts dbus-monitor on the method calls of `interface` of the
    // desktop's bus name `destination` at `path`, for asked_until.
    void log_calls(const std::string& destination, const std::string& path,
                   const std::string& interface) {
        callLog = session->dir + "/calls.log";
        callSeen = 0;
        markCall = "gdbus call --session --dest " + destination + " --object-path " + path +
                   " --method " + interface + ".";
        client({"sh", "-c",
                "exec dbus-monitor --session \"type='method_call',interface='" + interface +
                    "'\" > " + callLog});
        asked_until("MarkListening");
    }
    // The methods asked since the last mark, once a call of `mark` shows:
    // marks are methods the interface does not have, named Mark..., asked
    // until one is seen. Each mark is numbered, so that a mark asked again
    // while the log lagged is not taken for the next one.
    std::vector<std::string> asked_until(const std::string& name) {
        const std::string mark = name + std::to_string(++marksAsked);
        std::vector<std::string> members;
        bool marked = eventually(
            [&] {
                session->run(markCall + mark + " >/dev/null 2>&1");
                std::ifstream in(callLog);
                in.seekg(static_cast<std::streamoff>(callSeen));
                members.clear();
                for (std::string line; std::getline(in, line);) {
                    std::size_t at = line.find(" member=");
                    if (at == std::string::npos) continue;
                    std::string member = line.substr(at + 8);
                    if (member == mark) {
                        callSeen = static_cast<std::size_t>(in.tellg());
                        return true;
                    }
                    if (!member.starts_with("Mark")) members.push_back(member);
                }
                return false;
            },
            5000);
        EXPECT_TRUE(marked) << mark;
        return members;
    }
    std::string callLog, markCall;
    std::size_t callSeen = 0;
    int marksAsked = 0;

    // The handle the interface lists for the window `title`; 0 when none.
    ULONG handle_of(const std::string& title) {
        std::vector<DesktopWindow> list;
        if (!Desktop::desktop().list(&list)) return 0;
        for (const DesktopWindow& w : list) {
            if (w.title == title) return w.handle;
        }
        return 0;
    }
};
