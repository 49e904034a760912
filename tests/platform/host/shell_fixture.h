// The fixture of the KWin and GNOME Shell tests: one private session per
// suite (`Desktop::start` starts it where `Desktop::compositor` is
// installed), the desktop under test (`Desktop::desktop()`) connected for
// each test, and the clients a test starts ended after it.
#pragma once

#include <gtest/gtest.h>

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
        std::string out = session->run("WAYLAND_DISPLAY=" + display +
                                       " LANG=C TASKHERD_LANGUAGE=eng " + TASKHERD_BINARY + " " +
                                       args + " 2>&1; echo rc=$?");
        EXPECT_TRUE(out.starts_with(std::string("error: the desktop ") + Desktop::desktop().name +
                                    " (pid "))
            << out;
        EXPECT_TRUE(out.ends_with(" is not the compositor of the Wayland display " + display +
                                  " (pid " + std::to_string(nested.children.front()) +
                                  ").\r\nrc=1\n"))
            << out;
    }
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
