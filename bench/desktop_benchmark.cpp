// The tool's listings (plain, verbose, JSON, by application and by focus),
// activating, moving and minimizing against wmctrl and xdotool on private
// desktops (Xvfb, openbox, and the desktop test client) of 10, 100 and 1,000
// windows, each pair run by turns, the cost of an action the window manager
// refuses (i3), --version on a desktop, which it must not connect to, and the
// listing of 10 windows with the machine's process table grown to about 2,000
// and 10,000 processes, which it must not read.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "desktop_xserver.h"
#include "process_table.h"
#include "run_quietly.h"

namespace {

const int kSizes[] = {10, 100, 1000};

// The tool measured: the one built beside the benchmark, or another build
// named by TASKHERD_BENCH_TOOL, so that a change is measured before and after
// on the same desktops.
std::string tool_binary() {
    const char* other = std::getenv("TASKHERD_BENCH_TOOL");
    return other != nullptr && *other != '\0' ? other : TASKHERD_BINARY;
}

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

// One comparison: the tool's command and its peer's, run by turns in every
// iteration so that both meet the same load of a shared machine, each after
// the untimed `reset`. The time reported is the tool's; the counters give the
// peer's and the ratio of the two.
struct Pair {
    std::vector<std::string> tool, peer, reset;
};

double timed_run(const std::vector<std::string>& argv, const std::vector<std::string>& reset,
                 bool* failed) {
    if (!reset.empty()) run_quietly(reset);
    auto start = std::chrono::steady_clock::now();
    if (run_quietly(argv) != 0) *failed = true;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void time_pair(benchmark::State& state, int windows, const Pair& pair) {
    if (!show_desktop("openbox", windows)) {
        state.SkipWithError("no desktop");
        return;
    }
    double tool = 0, peer = 0;
    bool failed = false;
    for (auto _ : state) {
        double mine = timed_run(pair.tool, pair.reset, &failed);
        peer += timed_run(pair.peer, pair.reset, &failed);
        tool += mine;
        state.SetIterationTime(mine);
    }
    if (failed) state.SkipWithError("a command failed");
    double n = static_cast<double>(state.iterations());
    state.counters["peer_ms"] = n > 0 ? peer / n * 1000 : 0;
    state.counters["ratio"] = peer > 0 ? tool / peer : 0;
}

void register_size(int n) {
    const std::string tool = tool_binary();
    const std::string suffix = "/" + std::to_string(n) + " windows";
    const std::string last = "bench " + std::to_string(n);
    auto add = [&](const std::string& name, const Pair& pair) {
        benchmark::RegisterBenchmark((name + suffix).c_str(),
                                     [n, pair](benchmark::State& s) { time_pair(s, n, pair); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    };
    std::vector<std::string> restoreLast = {tool, "/R", last};
    std::vector<std::string> restoreAll = {tool, "/R", "/A", "/X:^bench"};
    add("taskherd /L vs wmctrl -l", {{tool, "/L"}, {"wmctrl", "-l"}, {}});
    add("taskherd /V vs wmctrl -lp", {{tool, "/V"}, {"wmctrl", "-lp"}, {}});
    add("taskherd /L /J vs wmctrl -lpGx", {{tool, "/L", "/J"}, {"wmctrl", "-lpGx"}, {}});
    // Selecting by application or focus against a title match doing the same
    // work: every window listed, or one window found among all.
    add("taskherd /L /AP: vs /L /X:",
        {{tool, "/L", "/AP:testclient"}, {tool, "/L", "/X:^bench"}, {}});
    add("taskherd /L /FO vs /L title", {{tool, "/L", "/FO"}, {tool, "/L", last}, {}});
    // The last window opened, found by its whole title, activated after
    // another one was, and moved and sized from elsewhere.
    std::vector<std::string> activateOther = {tool, "/AC", "bench 2"};
    add("taskherd /AC title vs wmctrl -a",
        {{tool, "/AC", last}, {"wmctrl", "-a", last}, activateOther});
    std::vector<std::string> placeElsewhere = {tool, "/POs:40,60,300,200", last};
    add("taskherd /POs title vs wmctrl -r -e", {{tool, "/POs:120,140,420,320", last},
                                                {"wmctrl", "-r", last, "-e", "0,120,140,420,320"},
                                                placeElsewhere});
    add("taskherd /MIN title vs xdotool",
        {{tool, "/MIN", last},
         {"xdotool", "search", "--name", "^" + last + "$", "windowminimize"},
         restoreLast});
    add("taskherd /MIN /A vs xdotool",
        {{tool, "/MIN", "/A", "/X:^bench"},
         {"xdotool", "search", "--name", "^bench", "windowminimize", "%@"},
         restoreAll});
}

// The connect calls of one run of `argv` as strace counts them; -1 when it
// could not be traced.
int connect_calls(const std::vector<std::string>& argv) {
    std::string log = "/tmp/taskherd-bench-connects-" + std::to_string(getpid());
    std::vector<std::string> traced = {"strace", "-f", "-qq", "-e", "trace=connect", "-o", log};
    traced.insert(traced.end(), argv.begin(), argv.end());
    int n = -1;
    if (run_quietly(traced) == 0) {
        n = 0;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) {
            if (line.find("connect(") != std::string::npos) ++n;
        }
    }
    std::remove(log.c_str());
    return n;
}

// On the first desktop, with DISPLAY set: what a command that needs no
// desktop costs, and that it reaches none.
void register_version() {
    benchmark::RegisterBenchmark(
        "taskherd --version vs wmctrl --help/10 windows",
        [](benchmark::State& s) {
            Pair pair{{tool_binary(), "--version"}, {"wmctrl", "--help"}, {}};
            time_pair(s, 10, pair);
            s.counters["connects"] = connect_calls(pair.tool);
            s.counters["peer_connects"] = connect_calls(pair.peer);
        })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
}

ProcessFillers fillers;

// The table as it is (size 0) and grown; the pair /L and wmctrl -l at each.
void register_process_tables() {
    for (int size : {0, 2000, 10000}) {
        std::string name = "taskherd /L vs wmctrl -l/10 windows/" +
                           (size == 0 ? std::string("table as is") : std::to_string(size)) +
                           " processes";
        benchmark::RegisterBenchmark(
            name.c_str(),
            [size](benchmark::State& s) {
                fillers.resize(size);
                time_pair(s, 10, {{tool_binary(), "/L"}, {"wmctrl", "-l"}, {}});
                s.counters["processes"] = process_count();
            })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    }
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
                                     for (auto _ : s) run_quietly({tool_binary(), "/MIN", "bench"});
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    set_tool_environment();
    register_version();
    for (int n : kSizes) register_size(n);
    register_process_tables();
    register_refusal();
    benchmark::RunSpecifiedBenchmarks();
    fillers.end();
    shown.desk.stop();
    benchmark::Shutdown();
    return 0;
}
