// The template desktop: every call answers that it has no means, and no
// environment chooses it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <utility>

#include "platform/host/desktop/desktop_interface.h"
#include "platform/host/desktop/host_desktop_choice.h"

namespace {

const DesktopInterface& stub = taskherd::unsupported::desktop_interface;

TEST(UnsupportedDesktop, IsNeverThere) {
    EXPECT_FALSE(stub.connect());
    stub.disconnect();
    std::vector<DesktopWindow> windows(1);
    EXPECT_FALSE(stub.list(&windows));
    LONG width = 0, height = 0;
    EXPECT_FALSE(stub.screen_size(&width, &height));
}

TEST(UnsupportedDesktop, EveryActionAnswersUnsupported) {
    DesktopWindow window;
    DesktopState state;
    std::vector<std::string> names;
    DesktopRequest request{.handle = 1, .changes = DESKTOP_SHOW | DESKTOP_MOVE};
    const std::pair<const char*, std::function<int()>> calls[] = {
        {"query", [&] { return stub.query(1, &window); }},
        {"change", [&] { return stub.change(request); }},
        {"activate", [&] { return stub.activate(1); }},
        {"close", [&] { return stub.close(1); }},
        {"set_task_list", [&] { return stub.set_task_list(1, false); }},
        {"app_names", [&] { return stub.app_names(1, &names); }},
        {"query_state", [&] { return stub.query_state(1, &state); }},
        {"set_state", [&] { return stub.set_state(1, WST_WORKSPACE, 2); }},
    };
    for (const auto& [name, call] : calls) EXPECT_EQ(call(), DESKTOP_UNSUPPORTED) << name;
}

// A template shows every entry a family fills in.
TEST(UnsupportedDesktop, FillsEveryEntry) {
    EXPECT_STREQ(stub.name, "unsupported");
    EXPECT_NE(stub.app_names, nullptr);
    EXPECT_NE(stub.query_state, nullptr);
    EXPECT_NE(stub.set_state, nullptr);
}

// It is in no probe order: asked for by name, it is a name no desktop has.
TEST(UnsupportedDesktopDeathTest, IsNoChoice) {
    EXPECT_EXIT(
        {
            setenv("TASKHERD_DESKTOP", "unsupported", 1);
            desktop_connect();
        },
        testing::ExitedWithCode(1),
        "TASKHERD_DESKTOP=unsupported names no desktop; accepted are: sway, kwin, gnome, "
        "wlroots, x11\\.");
}

}  // namespace
