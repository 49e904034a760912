// `taskherd /L`, `/V` and one action on private KWin and GNOME Shell
// sessions of 50 Wayland windows (weston-flower), beside the desktop's
// own answer to a listing where a command-line tool can ask for one; the
// tool's commands with the machine's process table as it is (0) and grown
// to about 10,000.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "desktop_xserver.h"
#include "process_table.h"
#include "shell_session.h"

namespace {

constexpr int kWindows = 50;

int listed(ShellSession& s) {
    std::istringstream in(s.run(std::string(TASKHERD_BINARY) + " /L"));
    int n = 0;
    // KWin numbers equal titles: "Flower <2>".
    for (std::string line; std::getline(in, line);) n += line.rfind("Flower", 0) == 0;
    return n;
}

// The session of `desktop` ("kwin" or "gnome") with its 50 windows; null
// when it did not start. The tool finds the desktop as it does for a user.
ShellSession* session_of(const std::string& desktop) {
    // Ended at exit like any other session.
    static std::unique_ptr<ShellSession> open;
    static std::string openDesktop;
    if (open != nullptr && openDesktop == desktop) return open.get();
    open = std::make_unique<ShellSession>();
    openDesktop = desktop;
    std::string error;
    bool up = desktop == "kwin" ? open->start_kwin(false, &error)
                                : open->start_gnome(GNOME_EXTENSION, &error);
    if (up) {
        for (int i = 0; i < kWindows; ++i) open->spawn({"weston-flower"});
        up = eventually([] { return listed(*open) >= kWindows; }, 60000);
        if (!up) error = "the windows did not appear";
    }
    if (!up) {
        std::fprintf(stderr, "%s\n", error.c_str());
        open.reset();
        return nullptr;
    }
    return open.get();
}

// The handle of the first window /V lists, as /HWnd: takes it.
std::string first_handle(ShellSession& s) {
    std::istringstream in(s.run(std::string(TASKHERD_BINARY) + " /V"));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("0x", 0) == 0) return line.substr(0, 10);
    }
    return "";
}

ProcessFillers fillers;

// The session of `desktop`, beside the table of processes the benchmark asks for.
ShellSession* session_with_table(benchmark::State& state, const std::string& desktop) {
    ShellSession* s = session_of(desktop);
    fillers.resize(static_cast<int>(state.range(0)));
    state.counters["processes"] = process_count();
    return s;
}

void command(benchmark::State& state, const std::string& desktop,
             const std::vector<std::string>& argv) {
    ShellSession* s = session_with_table(state, desktop);
    if (s == nullptr) {
        state.SkipWithError("the session did not start");
        return;
    }
    for (auto _ : state) {
        if (s->run_quietly(argv) != 0) state.SkipWithError("the command failed");
    }
}

void list_plain(benchmark::State& state, std::string desktop) {
    command(state, desktop, {TASKHERD_BINARY, "/L"});
}

void list_verbose(benchmark::State& state, std::string desktop) {
    command(state, desktop, {TASKHERD_BINARY, "/V"});
}

// One iteration is two actions: minimize, then restore.
void minimize_restore(benchmark::State& state, std::string desktop) {
    ShellSession* s = session_with_table(state, desktop);
    if (s == nullptr) {
        state.SkipWithError("the session did not start");
        return;
    }
    std::string hwnd = "/HW:" + first_handle(*s);
    for (auto _ : state) {
        if (s->run_quietly({TASKHERD_BINARY, "/MIN", hwnd}) != 0 ||
            s->run_quietly({TASKHERD_BINARY, "/R", hwnd}) != 0) {
            state.SkipWithError("the action failed");
        }
    }
}

// The extension's list, asked by gdbus: the shell's own time plus gdbus's.
void gdbus_list(benchmark::State& state) {
    command(state, "gnome",
            {"gdbus", "call", "--session", "--dest", "org.gnome.Shell", "--object-path",
             "/org/taskherd/Windows1", "--method", "org.taskherd.Windows1.List"});
}

}  // namespace

// Each desktop's benchmarks run together, so that each session starts once.
BENCHMARK_CAPTURE(list_plain, kwin, "kwin")->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(list_verbose, kwin, "kwin")->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(minimize_restore, kwin, "kwin")->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(list_plain, gnome, "gnome")->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(list_verbose, gnome, "gnome")->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(minimize_restore, gnome, "gnome")->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(gdbus_list)->Arg(0)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
