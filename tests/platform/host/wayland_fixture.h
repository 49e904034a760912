// The Wayland tests' fixture: a private compositor, the desktop half's calls
// through its own table, and what a call wrote on standard error.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "desktop_xserver.h"
#include "platform/host/host_parts.h"
#include "switch_list.h"
#include "wayland_desktop.h"

class WaylandTest : public ::testing::Test {
protected:
    WaylandDesktop w;
    PlatformBackend api{};
    HAB hab = 0;

    // Starts sway, and points this process at it: through its IPC, or
    // (withIpc false) as a plain wlroots compositor.
    void start_sway(bool withIpc) {
        REQUIRE_PROGRAMS("sway", "swaymsg", "foot", "setpriv");
        std::string error;
        ASSERT_TRUE(w.start_sway(&error)) << error;
        unsetenv("DISPLAY");
        unsetenv("TASKHERD_DESKTOP");
        unsetenv("SWAYSOCK");
        for (const auto& [k, v] : w.env(withIpc)) setenv(k.c_str(), v.c_str(), 1);
        host_desktop_fill(api);
    }
    // Connects the desktop half, once the test's clients are up.
    void initialize() {
        hab = api.winInitialize(0);
        ASSERT_NE(hab, 0u);
    }
    void TearDown() override {
        if (hab != 0) api.winTerminate(hab);
        w.stop();
    }

    std::vector<SWENTRY> list() { return read_switch_list(api, hab); }
    // The entry titled `title` once it is listed; false after the deadline.
    bool entry(const std::string& title, SWENTRY* out) {
        return eventually(
            [&] {
                for (const SWENTRY& e : list()) {
                    if (title == e.swctl.szSwtitle) {
                        *out = e;
                        return true;
                    }
                }
                return false;
            },
            8000);
    }
    // What `call` writes on standard error.
    static std::string stderr_of(const std::function<void()>& call) {
        char path[] = "/tmp/taskherd_stderr_XXXXXX";
        int file = mkstemp(path);
        int saved = dup(2);
        dup2(file, 2);
        call();
        dup2(saved, 2);
        close(saved);
        std::string out(static_cast<std::size_t>(lseek(file, 0, SEEK_END)), '\0');
        pread(file, out.data(), out.size(), 0);
        close(file);
        unlink(path);
        return out;
    }
    // The tool run by sh on this desktop (with `vars` set too), with its
    // exit code after "rc=".
    std::string tool(const std::string& args, bool withIpc = true, const std::string& vars = "") {
        return w.run(vars + " env -u TASKHERD_SYSTEM LANG=C TASKHERD_LANGUAGE=eng " +
                         TASKHERD_BINARY + " " + args + " 2>&1; echo rc=$?",
                     withIpc);
    }
};
