// Times the real binary on generated systems of 100, 1,000 and 10,000 entries
// and processes, beside the time to read and parse the system file once.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "urgx_worst_patterns.h"

// Each benchmark gets the path of a generated JSON system file for its size, then starts a whole
// program on that file in every iteration and waits for it to end. The measured time therefore
// includes process start and exit as well as the work itself. The program's path and the file's
// path travel separately: the file goes through the environment, which the child inherits. The
// fixed sizes are registered statically and the pattern searches from main, before anything runs.
extern char** environ;

namespace {

using nlohmann::json;

// A system with `n` processes, each owning one window-list entry.
std::string generated_system(int n) {
    // The library may call a benchmark function several times while it settles the iteration
    // count, so each size is generated once and its path reused.
    static std::map<int, std::string> paths;
    auto found = paths.find(n);
    if (found != paths.end()) return found->second;
    json system = {{"self", {{"pid", 2}, {"ppid", 1}, {"type", 2}}}};
    json processes = json::array();
    json entries = json::array();
    processes.push_back({{"pid", 1}, {"ppid", 0}, {"type", 2}, {"module", "C:\\OS2\\CMD.EXE"}});
    for (int i = 0; i < n; ++i) {
        // Starting at 100 keeps these pids clear of 1 and 2 above, and the same pid ties a window
        // entry to its process: with n = 100 they run from 100 to 199.
        int pid = 100 + i;
        processes.push_back({{"pid", pid},
                             {"ppid", 1},
                             {"type", 3},
                             {"threads", 2},
                             {"module", "D:\\APPS\\PROGRAM" + std::to_string(i) + ".EXE"}});
        entries.push_back({{"pid", pid}, {"title", "Program number " + std::to_string(i)}});
    }
    system["processes"] = processes;
    system["switchList"] = entries;
    // mkdtemp overwrites the X's in place, so this must be a writable array, not a pointer to a
    // literal.
    char dir[] = "/tmp/taskherd-bench-XXXXXX";
    std::string path = std::string(mkdtemp(dir)) + "/system.json";
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // child opens it.
    std::ofstream(path) << system.dump(1);
    paths[n] = path;
    return path;
}

int run_program(const char* program, const std::string& system,
                const std::vector<std::string>& args) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argvp;
    // These pointers reach into the strings of argv, which must not change or grow until the spawn
    // is done.
    for (std::string& a : argv) argvp.push_back(a.data());
    argvp.push_back(nullptr);
    // Set before the spawn, because the child receives environ as it stands then.
    setenv("TASKHERD_SYSTEM", system.c_str(), 1);
    setenv("TASKHERD_LANGUAGE", "eng", 1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    posix_spawn(&pid, program, &actions, nullptr, argvp.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    return WEXITSTATUS(status);
}

// The yardstick: a process that reads and parses the file once, and ends.
void ReadAndParseOnce(benchmark::State& state) {
    std::string path = generated_system(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(run_program(PARSE_ONCE_BINARY, path, {path}));
    state.SetComplexityN(state.range(0));
}

void RunCommand(benchmark::State& state, std::vector<std::string> args) {
    int n = static_cast<int>(state.range(0));
    std::string path = generated_system(n);
    // args is a copy, so each run fills in its own size: with n = 1000, "/E:PROGRAMLAST.EXE"
    // becomes "/E:PROGRAM999.EXE", the final process generated.
    for (std::string& a : args) {
        auto at = a.find("LAST");
        if (at != std::string::npos) a.replace(at, 4, std::to_string(n - 1));
    }
    for (auto _ : state) benchmark::DoNotOptimize(run_program(TASKHERD_BINARY, path, args));
    state.SetComplexityN(n);
}

void List(benchmark::State& s) { RunCommand(s, {"/L"}); }
void Verbose(benchmark::State& s) { RunCommand(s, {"/V"}); }
void QueryLastEntry(benchmark::State& s) { RunCommand(s, {"/Q", "Program number LAST"}); }
void QueryLastProcess(benchmark::State& s) { RunCommand(s, {"/Q", "/E:PROGRAMLAST.EXE"}); }

// A pattern search over the window list against one that fails at once,
// for each pattern of the worst-case list (on 100 entries).
void QueryPattern(benchmark::State& s, std::string pattern) {
    RunCommand(s, {"/Q", "/X:" + pattern});
}

// The sizes read best as one chain, which the formatter would stair-step.
// clang-format off
#define SIZES ->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity(benchmark::oN)
// clang-format on
BENCHMARK(ReadAndParseOnce) SIZES;
BENCHMARK(List) SIZES;
BENCHMARK(Verbose) SIZES;
BENCHMARK(QueryLastEntry) SIZES;
BENCHMARK(QueryLastProcess) SIZES;

}  // namespace

int main(int argc, char** argv) {
    // Generated titles begin with "Program number", so this anchored pattern fails at the first
    // character and gives the baseline.
    benchmark::RegisterBenchmark("QueryPattern/^zzz", QueryPattern, std::string("^zzz"))
        ->Arg(100)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    for (const Pathological& p : pathologicalSet()) {
        benchmark::RegisterBenchmark(("QueryPattern/" + p.name).c_str(), QueryPattern, p.pattern)
            ->Arg(100)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows; anything left over ends the program before a
    // benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
