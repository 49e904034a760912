// The tool on one private headless sway of 50 windows (one foot server with
// 50 client windows, or --windows=N): `taskherd /L`, `/V` and `/L /J` against
// `swaymsg -t get_tree` and against the tool's own work besides the desktop,
// and maximize-and-restore through the tool against the same two commands
// through swaymsg; each with the machine's process table as it is (0) and
// grown to about 2,000.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "desktop_xserver.h"
#include "process_table.h"
#include "run_quietly.h"
#include "wayland_desktop.h"

namespace {

// 50 client windows, or as many as --windows=N asks for (5 for a small desktop).
int windows = 50;

WaylandDesktop* desk = nullptr;
ProcessFillers fillers;

void with_table(benchmark::State& state) {
    fillers.resize(static_cast<int>(state.range(0)));
    state.counters["processes"] = process_count();
}
long target = 0;  // the container id of the window the actions work on

int views() {
    int n = 0;
    std::string tree = desk->run("swaymsg -t get_tree");
    for (std::size_t at = tree.find("\"pid\""); at != std::string::npos;
         at = tree.find("\"pid\"", at + 1)) {
        ++n;
    }
    return n;
}

bool open_desktop() {
    static WaylandDesktop d;
    desk = &d;
    std::string error;
    if (!d.start_sway(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    pid_t server = d.spawn({"foot", "--server"});
    std::string serverSocket = d.runtimeDir + "/foot-" + d.socket + ".sock";
    if (!eventually([&] { return access(serverSocket.c_str(), F_OK) == 0; }, 10000)) return false;
    for (int i = 0; i < windows; ++i) {
        d.spawn({"footclient", "--title", "bench " + std::to_string(i), "sleep", "600"});
    }
    if (!eventually([] { return views() >= windows; }, 30000)) {
        std::fprintf(stderr, "sway shows %d of %d windows\n", views(), windows);
        return false;
    }
    target = desk->view_of(server)["id"].get<long>();
    for (const auto& [k, v] : d.env()) setenv(k.c_str(), v.c_str(), 1);
    unsetenv("DISPLAY");
    set_tool_environment();
    return true;
}

void BM_TaskherdList(benchmark::State& state) {
    with_table(state);
    for (auto _ : state) {
        if (run_quietly({TASKHERD_BINARY, "/L"}) != 0) state.SkipWithError("taskherd /L failed");
    }
}

void BM_TaskherdJson(benchmark::State& state) {
    with_table(state);
    for (auto _ : state) {
        if (run_quietly({TASKHERD_BINARY, "/L", "/J"}) != 0)
            state.SkipWithError("taskherd /L /J failed");
    }
}

void BM_TaskherdVerbose(benchmark::State& state) {
    with_table(state);
    for (auto _ : state) {
        if (run_quietly({TASKHERD_BINARY, "/V"}) != 0) state.SkipWithError("taskherd /V failed");
    }
}

// The part of every command that is not the desktop's: start-up, the
// catalogue and the snapshot of every process; /Q /E: of no program ends there,
// after asking every process what it runs, which a listing does not.
void BM_TaskherdWithoutDesktop(benchmark::State& state) {
    with_table(state);
    for (auto _ : state) {
        if (run_quietly({TASKHERD_BINARY, "/Q", "/E:no-such-program"}) == 0) {
            state.SkipWithError("found a program that is not there");
        }
    }
}

void BM_SwaymsgTree(benchmark::State& state) {
    with_table(state);
    for (auto _ : state) {
        if (run_quietly({"swaymsg", "-t", "get_tree"}) != 0) state.SkipWithError("swaymsg failed");
    }
}

void BM_TaskherdMaximizeRestore(benchmark::State& state) {
    with_table(state);
    char handle[24];
    std::snprintf(handle, sizeof handle, "/HW:0x%08lx", 0x80000000ul | target);
    for (auto _ : state) {
        if (run_quietly({TASKHERD_BINARY, "/MA", handle}) != 0 ||
            run_quietly({TASKHERD_BINARY, "/R", handle}) != 0) {
            state.SkipWithError("taskherd /MA or /R failed");
        }
    }
}

void BM_SwaymsgMaximizeRestore(benchmark::State& state) {
    with_table(state);
    std::string criteria = "[con_id=" + std::to_string(target) + "] fullscreen ";
    for (auto _ : state) {
        if (run_quietly({"swaymsg", criteria + "enable"}) != 0 ||
            run_quietly({"swaymsg", criteria + "disable"}) != 0) {
            state.SkipWithError("swaymsg fullscreen failed");
        }
    }
}

BENCHMARK(BM_TaskherdList)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TaskherdJson)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TaskherdVerbose)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TaskherdWithoutDesktop)
    ->Arg(0)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SwaymsgTree)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TaskherdMaximizeRestore)
    ->Arg(0)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SwaymsgMaximizeRestore)
    ->Arg(0)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.starts_with("--windows=")) windows = std::atoi(a.c_str() + 10);
    }
    if (windows < 1 || !open_desktop()) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fillers.end();
    desk->stop();
    return 0;
}
