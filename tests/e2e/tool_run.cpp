// Running the taskherd binary with pipes for its output.
#include "tool_run.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Starts the tool as a child process with a controlled environment and gathers its two output
// streams, exit code and final system file. run_tool writes the system to a new path and hands
// over to run_tool_on, which builds the argument and environment arrays, spawns the child, drains
// both pipes and only then waits for it. events_of later reads the state collected there.
extern char** environ;

namespace {

std::string fresh_path() {
    char dir[] = "/tmp/taskherd-e2e-XXXXXX";
    if (mkdtemp(dir) == nullptr) throw std::runtime_error("mkdtemp failed");
    return std::string(dir) + "/system.json";
}

// Starts from the test's own environment, then sets fixed values, then applies env, so the
// caller's entries win, even over TASKHERD_SYSTEM.
std::vector<std::string> environment(const std::string& path,
                                     const std::map<std::string, std::string>& env) {
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        // Split at the first equals sign, so A=b=c keeps the value b=c.
        auto eq = entry.find('=');
        if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    // Both take precedence over LANG and would defeat the C locale set below.
    vars.erase("LC_ALL");
    vars.erase("LC_CTYPE");
    vars["LANG"] = "C";
    vars["TASKHERD_LANGUAGE"] = "eng";
    vars["TASKHERD_SYSTEM"] = path;
    for (const auto& [name, value] : env) {
        if (value.empty()) {
            vars.erase(name);
        } else {
            vars[name] = value;
        }
    }
    std::vector<std::string> out;
    for (const auto& [name, value] : vars) out.push_back(name + "=" + value);
    return out;
}

// The pointers refer into texts, which must outlive the result and stay unchanged. The closing
// null marks the end of the array for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// Serves both pipes together: reading one to its end first could block forever while the child
// waits for room in the other.
void drain(int outFd, int errFd, std::string& out, std::string& err) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            // Tests for any event and not just POLLIN, since a closed pipe may report a hang-up
            // alone.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                // poll skips negative descriptors, so the finished pipe is ignored from here on.
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

}  // namespace

ToolRun run_tool_on(const std::string& path, const std::vector<std::string>& args,
                    const std::map<std::string, std::string>& env) {
    ToolRun run;
    run.path = path;
    std::vector<std::string> argv = {TASKHERD_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envp = environment(path, env);
    std::vector<char*> argvp = pointers(argv);
    std::vector<char*> envpp = pointers(envp);

    int outPipe[2];
    int errPipe[2];
    // Close-on-exec keeps the original pipe ends out of the child; the copies made by dup2 lack
    // the flag and stay open.
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, TASKHERD_BINARY, &actions, nullptr, argvp.data(), envpp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds a write end, the pipe never reports its end and drain would not
    // return.
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned != 0) throw std::runtime_error("spawn failed");
    drain(outPipe[0], errPipe[0], run.out, run.err);
    int status = 0;
    waitpid(pid, &status, 0);
    // A death by signal becomes 128 plus its number, so signal 11 gives 139.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);

    // A FIFO or a device given as the system file is not read back.
    if (!std::filesystem::is_regular_file(path)) return run;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // Without exceptions, invalid JSON gives a discarded value, which events_of treats as having
    // no events.
    run.state = nlohmann::json::parse(text.str(), nullptr, false);
    return run;
}

ToolRun run_tool(const nlohmann::json& system, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env) {
    std::string path = fresh_path();
    std::ofstream(path) << system.dump(2);
    return run_tool_on(path, args, env);
}

nlohmann::json events_of(const ToolRun& run) {
    nlohmann::json events = nlohmann::json::array();
    if (!run.state.is_object() || !run.state.contains("events")) return events;
    // Taken by value, so that erasing the field leaves run.state intact.
    for (nlohmann::json e : run.state["events"]) {
        e.erase("by");
        events.push_back(e);
    }
    return events;
}

nlohmann::json base_system() {
    return nlohmann::json::parse(R"({
      "self": {"pid": 64, "ppid": 18, "type": 2},
      "processes": [
        {"pid": 18, "ppid": 1, "type": 2, "module": "C:\\OS2\\CMD.EXE"}
      ],
      "switchList": [
        {"hwnd": "0x80000010", "pid": 18, "title": "OS/2 Window", "progType": 2}
      ]
    })");
}
