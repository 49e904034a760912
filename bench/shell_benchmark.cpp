// `taskherd /L`, `/V` and one action on private KWin and GNOME Shell
// sessions of 50 Wayland windows (weston-flower), beside the desktop's
// own answer to a listing where a command-line tool can ask for one; the
// tool's commands with the machine's process table as it is (0) and grown
// to about 10,000.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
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

// The form of our extension that the installed GNOME Shell loads.
std::string gnome_extension() {
    FILE* out = popen("gnome-shell --version 2>/dev/null", "r");
    int version = 0;
    if (out != nullptr) {
        if (std::fscanf(out, "GNOME Shell %d", &version) != 1) version = 0;
        pclose(out);
    }
    return version >= 45 ? GNOME_EXTENSION_45 : GNOME_EXTENSION_43;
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
                                : open->start_gnome(gnome_extension(), &error);
    if (up) {
        for (int i = 0; i < kWindows; ++i) open->spawn({"weston-flower"});
        up = eventually([] { return listed(*open) >= kWindows; }, 60000);
        if (!up) error = "the windows did not appear";
        // GNOME Shell 48 animates each new window on its main loop, which
        // delays its D-Bus answers for a while after the windows appear:
        // measure the settled desktop.
        up = up && eventually(
                       [] {
                           auto start = std::chrono::steady_clock::now();
                           listed(*open);
                           return std::chrono::steady_clock::now() - start <
                                  std::chrono::milliseconds(100);
                       },
                       60000);
        if (!up && error.empty()) error = "the desktop did not settle";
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

// A bare KWin script round trip: load a script that reads the same
// properties of every window, run it, unload it, each by busctl.
void kwin_script(benchmark::State& state) {
    fillers.resize(0);
    ShellSession* s = session_of("kwin");
    if (s == nullptr) {
        state.SkipWithError("the session did not start");
        return;
    }
    std::string script = s->dir + "/peer.js";
    std::ofstream(script) << "var all = workspace.windowList ? workspace.windowList() : "
                             "workspace.clientList();\nvar out = [];\n"
                             "for (var i = 0; i < all.length; ++i) { var w = all[i], "
                             "g = w.frameGeometry; out.push({id: w.internalId.toString(), "
                             "title: w.caption, pid: w.pid, x: g.x, y: g.y, width: g.width, "
                             "height: g.height, minimized: w.minimized, "
                             "stacking: w.stackingOrder}); }\nJSON.stringify(out);\n";
    std::string bus = "busctl --user call org.kde.KWin ";
    std::string round = "id=$(" + bus + "/Scripting org.kde.kwin.Scripting loadScript ss " +
                        script + " peer | cut -d' ' -f2) && (" + bus +
                        "/Scripting/Script$id org.kde.kwin.Script run || " + bus +
                        "/$id org.kde.kwin.Script run) && " + bus +
                        "/Scripting org.kde.kwin.Scripting unloadScript s peer";
    for (auto _ : state) {
        if (s->run_quietly({"sh", "-c", round}) != 0) state.SkipWithError("the script failed");
    }
}

}  // namespace

// Each desktop's benchmarks run together, so that each session starts once.
BENCHMARK_CAPTURE(list_plain, kwin, "kwin")->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(list_verbose, kwin, "kwin")->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(minimize_restore, kwin, "kwin")
    ->Arg(0)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(kwin_script)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(list_plain, gnome, "gnome")->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(list_verbose, gnome, "gnome")->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(minimize_restore, gnome, "gnome")
    ->Arg(0)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(gdbus_list)->Arg(0)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
