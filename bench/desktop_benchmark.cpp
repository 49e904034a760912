// The tool's listings and minimizing against wmctrl and xdotool on private
// desktops (Xvfb, openbox, and the desktop test client) of 10, 100 and 1,000
// windows, and the cost of an action the window manager refuses (i3).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "desktop_xserver.h"
#include "run_quietly.h"

namespace {

const int kSizes[] = {10, 100, 1000};

int listed_windows(XDesktop& d) {
    std::istringstream in(d.run("wmctrl -l"));
    int n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

// A desktop under `wm` showing `windows` windows titled "bench 1" ...
bool open_desktop(XDesktop& d, const std::string& wm, int windows) {
    d.stop();
    d.probe = TEST_CLIENT;
    std::string error;
    if (!d.start(wm, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    d.spawn({TEST_CLIENT, "-title", "bench", "-count", std::to_string(windows)});
    if (!eventually([&] { return listed_windows(d) >= windows; }, 120000)) return false;
    setenv("DISPLAY", d.display.c_str(), 1);
    return true;
}

// The one desktop open at a time: the benchmarks run in the order they were
// registered, so each desktop starts once.
struct Shown {
    XDesktop desk;
    std::string wm;
    int windows = 0;
};
Shown shown;

bool show_desktop(const std::string& wm, int windows) {
    if (shown.wm == wm && shown.windows == windows) return true;
    shown.wm = wm;
    shown.windows = windows;
    // A display number another program takes at the same moment makes a start
    // fail now and then.
    for (int tries = 0; tries < 3; ++tries) {
        if (open_desktop(shown.desk, wm, windows)) return true;
    }
    std::fprintf(stderr, "the %s desktop of %d windows did not start\n", wm.c_str(), windows);
    return false;
}

// One command timed as a whole process on a desktop of `windows` windows;
// `reset` runs untimed before each.
void time_command(benchmark::State& state, int windows, const std::vector<std::string>& argv,
                  const std::vector<std::string>& reset = {}) {
    if (!show_desktop("openbox", windows)) {
        state.SkipWithError("no desktop");
        return;
    }
    for (auto _ : state) {
        if (!reset.empty()) {
            state.PauseTiming();
            run_quietly(reset);
            state.ResumeTiming();
        }
        if (run_quietly(argv) != 0) state.SkipWithError("the command failed");
    }
}

void register_size(int n) {
    const std::string tool = TASKHERD_BINARY;
    const std::string suffix = "/" + std::to_string(n) + " windows";
    const std::string last = "bench " + std::to_string(n);
    auto add = [&](const std::string& name, std::vector<std::string> argv,
                   std::vector<std::string> reset = {}) {
        benchmark::RegisterBenchmark((name + suffix).c_str(),
                                     [n, argv, reset](benchmark::State& s) {
                                         time_command(s, n, argv, reset);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    };
    add("taskherd /L", {tool, "/L"});
    add("wmctrl -l", {"wmctrl", "-l"});
    add("taskherd /V", {tool, "/V"});
    add("wmctrl -lp", {"wmctrl", "-lp"});
    // The last window opened, found by its whole title.
    add("taskherd /MIN title", {tool, "/MIN", last}, {tool, "/R", last});
    add("xdotool windowminimize", {"xdotool", "search", "--name", "^" + last + "$",
                                   "windowminimize"},
        {tool, "/R", last});
    add("taskherd /MIN /A", {tool, "/MIN", "/A", "/X:^bench"}, {tool, "/R", "/A", "/X:^bench"});
    add("xdotool windowminimize all", {"xdotool", "search", "--name", "^bench",
                                       "windowminimize", "%@"},
        {tool, "/R", "/A", "/X:^bench"});
}

void register_refusal() {
    // i3 tiles the window and refuses to minimize it; the exit status is not
    // looked at, only the time until the tool gives up.
    benchmark::RegisterBenchmark("taskherd /MIN refused (i3)",
                                 [](benchmark::State& s) {
                                     if (!show_desktop("i3", 1)) {
                                         s.SkipWithError("no desktop");
                                         return;
                                     }
                                     for (auto _ : s) run_quietly({TASKHERD_BINARY, "/MIN", "bench"});
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    set_tool_environment();
    for (int n : kSizes) register_size(n);
    register_refusal();
    benchmark::RunSpecifiedBenchmarks();
    shown.desk.stop();
    benchmark::Shutdown();
    return 0;
}
