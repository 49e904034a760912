// `taskherd /L` against `wmctrl -l` on one private desktop of 100 windows
// (Xvfb, openbox, and the desktop test client opening 100 windows).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "desktop_xserver.h"
#include "run_quietly.h"

namespace {

constexpr int kWindows = 100;

XDesktop* desk = nullptr;

int listed_windows() {
    std::istringstream in(desk->run("wmctrl -l"));
    int n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

bool open_desktop() {
    static XDesktop d;
    desk = &d;
    d.probe = TEST_CLIENT;
    std::string error;
    if (!d.start("openbox", &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    d.spawn({TEST_CLIENT, "-title", "bench", "-count", std::to_string(kWindows)});
    if (!eventually([] { return listed_windows() >= kWindows; }, 20000)) return false;
    setenv("DISPLAY", d.display.c_str(), 1);
    set_tool_environment();
    return true;
}

void BM_TaskherdList(benchmark::State& state) {
    for (auto _ : state) {
        if (run_quietly({TASKHERD_BINARY, "/L"}) != 0) state.SkipWithError("taskherd /L failed");
    }
}

void BM_WmctrlList(benchmark::State& state) {
    for (auto _ : state) {
        if (run_quietly({"wmctrl", "-l"}) != 0) state.SkipWithError("wmctrl -l failed");
    }
}

BENCHMARK(BM_TaskherdList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WmctrlList)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!open_desktop()) {
        std::fprintf(stderr, "the benchmark desktop did not start (Xvfb, openbox, wmctrl)\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    desk->stop();
    benchmark::Shutdown();
    return 0;
}
