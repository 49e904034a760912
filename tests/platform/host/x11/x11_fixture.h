// The X11 desktop tests' fixture: a private desktop with a window manager, and
// the desktop half's calls through its own table.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "desktop_xserver.h"
#include "platform/host/host_parts.h"
#include "switch_list.h"

inline std::string hex(unsigned long w) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%lx", w);
    return buf;
}

inline long elapsed_ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 since)
        .count();
}

// The shell command that runs the tool with `args` and prints its exit code,
// after whatever it wrote to stderr, so that a failure shows why.
inline std::string tool_exit_code(const std::string& args) {
    return std::string("env -u TASKHERD_SYSTEM LANG=C TASKHERD_LANGUAGE=eng ") +
           "LIBC_FATAL_STDERR_=1 " + TASKHERD_BINARY + " " + args + " 2>&1 >/dev/null; echo $?";
}

class DesktopTest : public ::testing::Test {
protected:
    XDesktop x;
    PlatformBackend api{};
    HAB hab = 0;

    // The window manager of this fixture; "" for none.
    virtual std::string window_manager() { return "openbox"; }

    void SetUp() override {
        std::string wm = window_manager();
        REQUIRE_PROGRAMS("Xvfb", "xprop", "xwininfo", "wmctrl", "xterm", "xlogo");
        if (!wm.empty()) REQUIRE_PROGRAMS(wm.c_str());
        std::string error;
        x.probe = TEST_CLIENT;
        ASSERT_TRUE(x.start(wm, &error)) << error;
        setenv("DISPLAY", x.display.c_str(), 1);
        host_desktop_fill(api);
        hab = api.winInitialize(0);
        ASSERT_NE(hab, 0u);
    }
    void TearDown() override {
        if (hab != 0) api.winTerminate(hab);
        x.stop();
    }

    std::vector<SWENTRY> list() { return read_switch_list(api, hab); }
    // The entry of `w` in a fresh listing; false when it is not listed.
    bool entry(unsigned long w, SWENTRY* out) {
        for (const SWENTRY& e : list()) {
            if (e.swctl.hwnd == w) {
                *out = e;
                return true;
            }
        }
        return false;
    }
    // Starts the test client with `args` and waits for its window `title`.
    unsigned long client(const std::string& title, std::vector<std::string> args = {},
                         pid_t* pid = nullptr) {
        args.insert(args.begin(), {TEST_CLIENT, "-title", title});
        pid_t p = x.spawn(args);
        if (pid != nullptr) *pid = p;
        return x.wait_window(title);
    }
};
