// Times `taskherd /Q /E:name` and `taskherd /K /E:name` against `pgrep -x
// name` and `pkill -x name` on the same host process table, side by side at
// each table size: as it is, and grown to about 2,000, 10,000 and 30,000
// processes by children of this benchmark that pause. The query asks for a
// name no process has, so that both walk the whole table whatever the pid
// order; each kill ends a fresh process. `taskherd /K /A /E:name` of 100
// instances, which waits until they have gone, is timed against `pkill -x
// name` followed by waiting until they have gone. Each command is a whole
// process; its peak resident size is reported as well.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "process_table.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kSizes[] = {0, 2000, 10000, 30000};

pid_t spawn_quiet(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argvp;
    for (std::string& a : argv) argvp.push_back(a.data());
    argvp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, program.c_str(), &actions, nullptr, argvp.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Runs a command to its end: its exit code, and its peak resident size in KiB.
int run(const std::string& program, const std::vector<std::string>& args, long* peakKb) {
    pid_t pid = spawn_quiet(program, args);
    int status = 0;
    rusage usage{};
    if (pid > 0) wait4(pid, &status, 0, &usage);
    *peakKb = std::max(*peakKb, usage.ru_maxrss);
    return WEXITSTATUS(status);
}

// The processes of one table size, and a directory for the copies of sleep
// to kill.
struct Table {
    int size = 0;
    ProcessFillers fillers;
    std::string name;  // no process has it
    fs::path dir;
    ~Table() {
        fillers.end();
        if (!dir.empty()) fs::remove_all(dir);
    }
};

std::unique_ptr<Table> current;

const Table& table_of(int size) {
    if (current != nullptr && current->size == size) return *current;
    current.reset();
    current = std::make_unique<Table>();
    Table& t = *current;
    t.size = size;
    t.fillers.resize(size);
    char dir[] = "/tmp/taskherd-hostbench-XXXXXX";
    t.dir = mkdtemp(dir);
    t.name = "thbench" + std::to_string(size);
    return t;
}

// The table's process count, and the largest peak resident size of the runs.
void report(benchmark::State& state, long peakKb) {
    state.counters["processes"] = process_count();
    state.counters["peak_rss_kb"] = static_cast<double>(peakKb);
}

void environment_for_the_tool() {
    // Without a display the tool ends after the lookup: processes only.
    unsetenv("DISPLAY");
    unsetenv("TASKHERD_SYSTEM");
    setenv("TASKHERD_LANGUAGE", "eng", 1);
}

void Query(benchmark::State& state, bool tool) {
    const Table& t = table_of(static_cast<int>(state.range(0)));
    environment_for_the_tool();
    std::string program = tool ? TASKHERD_BINARY : "pgrep";
    std::vector<std::string> args = tool ? std::vector<std::string>{"/Q", "/E:" + t.name}
                                         : std::vector<std::string>{"-x", t.name};
    long peakKb = 0;
    // Not running: 255 from the tool, 1 from pgrep.
    if (run(program, args, &peakKb) != (tool ? 255 : 1)) state.SkipWithError("found it");
    for (auto _ : state) benchmark::DoNotOptimize(run(program, args, &peakKb));
    report(state, peakKb);
}

// Each run kills a fresh process of a name of its own, started outside the timing.
void Kill(benchmark::State& state, bool tool) {
    const Table& t = table_of(static_cast<int>(state.range(0)));
    environment_for_the_tool();
    std::string victimName = t.name + "k";
    std::string victim = (t.dir / victimName).string();
    if (!fs::exists(victim)) fs::copy_file("/usr/bin/sleep", victim);
    std::string program = tool ? TASKHERD_BINARY : "pkill";
    std::vector<std::string> args = tool ? std::vector<std::string>{"/K", "/E:" + victimName}
                                         : std::vector<std::string>{"-x", victimName};
    long peakKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // posix_spawn returns once the victim runs its own executable.
        pid_t pid = spawn_quiet(victim, {"600"});
        state.ResumeTiming();
        int rc = run(program, args, &peakKb);
        state.PauseTiming();
        int status = 0;
        waitpid(pid, &status, 0);
        if (rc != 0 || !WIFSIGNALED(status)) state.SkipWithError("did not kill it");
        state.ResumeTiming();
    }
    report(state, peakKb);
}

constexpr int kInstances = 100;

// Each run ends 100 fresh processes of one name, started outside the timing;
// the time includes waiting until all of them have gone (reaped here).
void KillAll(benchmark::State& state, bool tool) {
    const Table& t = table_of(static_cast<int>(state.range(0)));
    environment_for_the_tool();
    std::string victimName = t.name + "a";
    std::string victim = (t.dir / victimName).string();
    if (!fs::exists(victim)) fs::copy_file("/usr/bin/sleep", victim);
    std::string program = tool ? TASKHERD_BINARY : "pkill";
    std::vector<std::string> args = tool ? std::vector<std::string>{"/K", "/A", "/E:" + victimName}
                                         : std::vector<std::string>{"-x", victimName};
    long peakKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<pid_t> victims;
        for (int i = 0; i < kInstances; ++i) victims.push_back(spawn_quiet(victim, {"600"}));
        state.ResumeTiming();
        int rc = run(program, args, &peakKb);
        int signalled = 0;
        for (pid_t pid : victims) {
            int status = 0;
            waitpid(pid, &status, 0);
            signalled += WIFSIGNALED(status) ? 1 : 0;
        }
        if (rc != 0 || signalled != kInstances) state.SkipWithError("did not kill them all");
    }
    report(state, peakKb);
}

void register_size(int size) {
    int iterations = size >= 30000 ? 3 : size >= 10000 ? 5 : size >= 2000 ? 10 : 30;
    auto add = [&](const char* name, void (*fn)(benchmark::State&, bool), bool tool) {
        benchmark::RegisterBenchmark(name, fn, tool)
            ->Arg(size)
            ->Iterations(iterations)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    };
    add("TaskherdQuery", Query, true);
    add("PgrepX", Query, false);
    add("TaskherdKill", Kill, true);
    add("PkillX", Kill, false);
    if (size == 0 || size == 10000) {
        add("TaskherdKillAll100", KillAll, true);
        add("PkillX100AndWait", KillAll, false);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int size : kSizes) register_size(size);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    current.reset();
    return 0;
}
