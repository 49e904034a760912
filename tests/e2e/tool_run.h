// Runs the real taskherd binary (or its driver in process) against a
// simulated system and collects what it printed, its exit code and the
// system as it left it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct ToolRun {
    std::string out;
    std::string err;
    int exitCode = -1;
    nlohmann::json state;  // the system file afterwards
    std::string path;      // where the system file was
};

// Writes `system` to a fresh file, runs the tool with `args` and the
// environment (TASKHERD_SYSTEM set, LANG=C and TASKHERD_LANGUAGE=eng unless
// `env` says otherwise; an empty value in `env` unsets), and reads the file back.
ToolRun run_tool(const nlohmann::json& system, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env = {});

// Runs the tool on an existing system file, leaving it in place.
ToolRun run_tool_on(const std::string& path, const std::vector<std::string>& args,
                    const std::map<std::string, std::string>& env = {});

// Runs the driver in this process on the simulated backend, through the
// platform's seam, with the environment run_tool gives the binary: for cases
// that pin only the platform calls, the exit code and the state. A PM copy
// cannot be started this way (it would be this test program): the tool must
// be a PM process or need none.
ToolRun run_in_process(const nlohmann::json& system, const std::vector<std::string>& args);

// The events of a run without their "by" field, for comparing sequences.
nlohmann::json events_of(const ToolRun& run);

// The heading of every listing (message 6 without its final CR LF).
inline constexpr const char* kHeading = "\r\nActive programs: (Help with /? and /?\?)\r\n";

// A minimal system of the demo's shape: the tool (pid 64) runs in a windowed
// command processor (pid 18), which owns one window-list entry.
nlohmann::json base_system();
