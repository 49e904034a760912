// End to end under load: fifty tool processes on one system file at once,
// text-mode callers (each through a PM copy) and PM callers mixed, each
// changing an entry or a process of its own. Nothing is lost, nothing is
// done twice, and the file is whole JSON whenever anyone reads it.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tool_run.h"

namespace {

using nlohmann::json;

constexpr int kCallers = 50;
constexpr unsigned kFirstHwnd = 0x80001000;

std::string title(int i) { return "Prog " + std::to_string(i); }
unsigned hwnd_of(int i) { return kFirstHwnd + 0x10 * static_cast<unsigned>(i); }
int kill_pid(int i) { return 300 + i; }
std::string module_of(int i) { return "C:\\APPS\\KILL" + std::to_string(i) + ".EXE"; }

// Caller i: 0 minimizes from text mode, 1 maximizes as a PM process, 2 takes
// its entry off the task list, 3 kills a process by its executable.
int kind(int i) { return i % 4; }

json crowded_system() {
    json system = base_system();
    for (int i = 0; i < kCallers; ++i) {
        system["processes"].push_back({{"pid", 100 + i}, {"ppid", 1}, {"type", 3}});
        system["switchList"].push_back(
            {{"hswitch", 100 + i}, {"hwnd", hwnd_of(i)}, {"pid", 100 + i}, {"title", title(i)}});
        if (kind(i) == 3)
            system["processes"].push_back(
                {{"pid", kill_pid(i)}, {"ppid", 1}, {"type", 3}, {"module", module_of(i)}});
    }
    return system;
}

ToolRun call(const std::string& path, int i) {
    switch (kind(i)) {
        case 0: return run_tool_on(path, {"/MIN", title(i)});
        case 1:
            return run_tool_on(path, {"/MA", title(i)},
                               {{"TASKHERD_SIM_SELF", std::to_string(1000 + i) + ",64"}});
        case 2: return run_tool_on(path, {"/T:OFF", title(i)});
        default: return run_tool_on(path, {"/K", "/E:KILL" + std::to_string(i) + ".EXE"});
    }
}

// Reads the file until `done`; counts the reads and those that were not JSON.
void poll_file(const std::string& path, const std::atomic<bool>& done, int* reads, int* broken) {
    while (!done) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ++*reads;
        if (json::parse(text.str(), nullptr, false).is_discarded()) ++*broken;
    }
}

bool is_action_of(const json& e, int i) {
    switch (kind(i)) {
        case 0:
        case 1: return e["call"] == "WinSetWindowPos" && e["hwnd"] == hwnd_of(i);
        case 2: return e["call"] == "WinChangeSwitchEntry" && e["hswitch"] == 100 + i;
        default: return e["call"] == "DosKillProcess" && e["pid"] == kill_pid(i);
    }
}

TEST(Concurrency, FiftyCallersOnOneFileLoseNothing) {
    ToolRun setup = run_tool(crowded_system(), {"/Q", "Prog 0"});
    ASSERT_EQ(setup.exitCode, 0) << setup.err;
    const std::string path = setup.path;

    std::atomic<bool> done = false;
    int reads = 0, broken = 0;
    std::thread reader(poll_file, path, std::cref(done), &reads, &broken);
    std::vector<ToolRun> runs(kCallers);
    std::vector<std::thread> callers;
    for (int i = 0; i < kCallers; ++i) callers.emplace_back([&, i] { runs[i] = call(path, i); });
    for (std::thread& t : callers) t.join();
    done = true;
    reader.join();

    for (int i = 0; i < kCallers; ++i) {
        EXPECT_EQ(runs[i].exitCode, 0) << title(i) << ": " << runs[i].err;
        EXPECT_EQ(runs[i].err, "") << title(i);
    }
    EXPECT_GT(reads, 0);
    EXPECT_EQ(broken, 0) << "of " << reads << " reads";

    std::ifstream in(path);
    json state = json::parse(in);
    // The base system's own entry comes first.
    const json& entries = state["switchList"];
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(kCallers) + 1);
    int starts = 0;
    for (const json& e : state["events"]) starts += e["call"] == "DosStartSession";
    EXPECT_EQ(starts, (kCallers + 3) / 4);
    for (int i = 0; i < kCallers; ++i) {
        const json& entry = entries[i + 1];
        ASSERT_EQ(entry["title"], title(i));
        const char* states[] = {"minimized", "maximized", "normal", "normal"};
        EXPECT_EQ(entry.value("state", "normal"), states[kind(i)]) << title(i);
        EXPECT_EQ(entry.value("visibility", 4), kind(i) == 2 ? 1 : 4) << title(i);
        bool running = false;
        for (const json& p : state["processes"]) running = running || p["pid"] == kill_pid(i);
        EXPECT_FALSE(running) << title(i);
        int actions = 0;
        for (const json& e : state["events"]) actions += is_action_of(e, i);
        EXPECT_EQ(actions, 1) << title(i);
    }
    EXPECT_EQ(state.value("queues", json::array()), json::array());
    EXPECT_EQ(state.value("copies", json::array()), json::array());

    std::filesystem::path dir = std::filesystem::path(path).parent_path();
    std::vector<std::string> left;
    for (const auto& f : std::filesystem::directory_iterator(dir))
        left.push_back(f.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"system.json", "system.json.lock"}));
}

}  // namespace
