// Times `taskherd /Q /E:name` against `pgrep -x name` on the same host
// process table: as it is, and with 1,000 more processes started for it. The
// name is that of one process started last, so the tool walks to the end.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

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

int run(const std::string& program, const std::vector<std::string>& args) {
    pid_t pid = spawn_quiet(program, args);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    return WEXITSTATUS(status);
}

// The extra processes of one table size and the named process after them;
// all ended when the table is replaced or the benchmark ends.
struct Table {
    int extra = 0;
    std::vector<pid_t> pids;
    std::string name;
    fs::path dir;
    ~Table() {
        for (pid_t pid : pids) kill(pid, SIGKILL);
        for (pid_t pid : pids) waitpid(pid, nullptr, 0);
        if (!dir.empty()) fs::remove_all(dir);
    }
};

// One table at a time, so both programs of one size see the same processes
// in whatever order the benchmarks run.
const Table& table_of(int extra) {
    static std::unique_ptr<Table> current;
    if (current != nullptr && current->extra == extra) return *current;
    current.reset();
    current = std::make_unique<Table>();
    Table& t = *current;
    t.extra = extra;
    for (int i = 0; i < extra; ++i) t.pids.push_back(spawn_quiet("sleep", {"600"}));
    char dir[] = "/tmp/taskherd-hostbench-XXXXXX";
    t.dir = mkdtemp(dir);
    t.name = "thbench" + std::to_string(extra);
    fs::copy_file("/usr/bin/sleep", t.dir / t.name);
    t.pids.push_back(spawn_quiet((t.dir / t.name).string(), {"600"}));
    return t;
}

void TaskherdQuery(benchmark::State& state) {
    const Table& t = table_of(static_cast<int>(state.range(0)));
    // Without a display the tool ends after the lookup: processes only.
    unsetenv("DISPLAY");
    unsetenv("TASKHERD_SYSTEM");
    setenv("TASKHERD_LANGUAGE", "eng", 1);
    std::string option = "/E:" + t.name;
    if (run(TASKHERD_BINARY, {"/Q", option}) != 1) state.SkipWithError("the tool did not find it");
    for (auto _ : state) benchmark::DoNotOptimize(run(TASKHERD_BINARY, {"/Q", option}));
}

void Pgrep(benchmark::State& state) {
    const Table& t = table_of(static_cast<int>(state.range(0)));
    if (run("pgrep", {"-x", t.name}) != 0) state.SkipWithError("pgrep did not find it");
    for (auto _ : state) benchmark::DoNotOptimize(run("pgrep", {"-x", t.name}));
}

#define TABLES ->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(TaskherdQuery) TABLES;
BENCHMARK(Pgrep) TABLES;

}  // namespace

BENCHMARK_MAIN();
