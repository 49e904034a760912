// The further names of a host process besides its executable: the name it was
// started by (its command name, and the path it was started by when that is
// absolute), the applet a multi-call binary runs, and the script that an
// interpreter runs. Files and paths named by a process are read relative to
// its own working directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/host/process/host_proc_reader.h"
#include "platform/host/process/host_process_scan.h"

namespace {

// How many arguments of a process are looked at for its script.
constexpr std::size_t kScriptArguments = 8;
// The kernel keeps a command name to this many bytes.
constexpr std::size_t kCommLength = 15;
// The #! line the kernel reads is at most this long.
constexpr std::size_t kShebangLine = 256;

// Programs that run the file named by their first operand that is not an
// option; a version after the name (python3.11, lua5.4) is the same program.
constexpr auto kInterpreters = std::to_array<std::string_view>(
    {"sh",   "bash", "dash", "zsh",  "ksh",    "mksh", "ash", "fish",   "csh",   "tcsh", "python",
     "pypy", "perl", "ruby", "node", "nodejs", "php",  "lua", "luajit", "tclsh", "wish"});

// Options after which the operands are data, not a script to run.
constexpr auto kCodeOptions = std::to_array<std::string_view>({"-c", "-e", "-m", "-E", "--eval"});

std::string_view base_name(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool is_interpreter(std::string_view exe) {
    std::string_view name = base_name(exe);
    while (!name.empty() &&
           (std::isdigit(static_cast<unsigned char>(name.back())) != 0 || name.back() == '.')) {
        name.remove_suffix(1);
    }
    return std::find(kInterpreters.begin(), kInterpreters.end(), name) != kInterpreters.end();
}

std::vector<std::string> split_arguments(const std::string& cmdline) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < cmdline.size();) {
        std::size_t end = cmdline.find('\0', at);
        if (end == std::string::npos) end = cmdline.size();
        out.emplace_back(cmdline, at, end - at);
        at = end + 1;
    }
    return out;
}

// An absolute path of `path` as the process `pid` names it, with "." and
// ".." and repeated slashes taken out; empty when its directory is hidden.
std::string absolute_path(PID pid, const std::string& path) {
    std::string whole = path;
    if (!path.starts_with('/')) {
        std::string cwd;
        if (!host_proc_link(pid, "cwd", &cwd)) return {};
        whole = cwd + "/" + path;
    }
    return host_normal_path(whole);
}

// The first line of the regular file `path` (relative to the process's
// working directory), when it is a #! line.
bool shebang_of(PID pid, const std::string& path, std::string* line) {
    std::string where = path.starts_with('/') ? path : std::to_string(pid) + "/cwd/" + path;
    int fd = path.starts_with('/')
                 ? open(where.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)
                 : openat(proc_dir_fd(), where.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    char text[kShebangLine];
    ssize_t n = read(fd, text, sizeof text);
    close(fd);
    if (n < 2 || text[0] != '#' || text[1] != '!') return false;
    std::string_view all(text + 2, static_cast<std::size_t>(n) - 2);
    *line = std::string(all.substr(0, all.find('\n')));
    return true;
}

// The words of a #! line: the interpreter and its one optional argument.
void shebang_words(const std::string& line, std::string* interpreter, std::string* argument) {
    std::size_t begin = line.find_first_not_of(" \t");
    if (begin == std::string::npos) return;
    std::size_t end = line.find_first_of(" \t", begin);
    *interpreter = line.substr(begin, end - begin);
    if (end == std::string::npos) return;
    std::size_t argBegin = line.find_first_not_of(" \t", end);
    std::size_t argEnd = line.find_last_not_of(" \t\r");
    if (argBegin != std::string::npos && argEnd >= argBegin)
        *argument = line.substr(argBegin, argEnd - argBegin + 1);
}

// The operand at `at` is a #! script whose line names the process's own
// executable (directly, or through env, which leaves the program's name as
// argv[0]), and the kernel put it where that line leaves the script.
bool runs_shebang_script(PID pid, const std::string& exe, const std::vector<std::string>& args,
                         std::size_t at) {
    std::string line;
    if (!shebang_of(pid, args[at], &line)) return false;
    std::string interpreter;
    std::string argument;
    shebang_words(line, &interpreter, &argument);
    if (base_name(interpreter) == "env") {
        // env -S splits the rest; the program is its first word either way.
        std::string program = argument.starts_with("-S") ? argument.substr(2) : argument;
        program = program.substr(program.find_first_not_of(" \t") == std::string::npos
                                     ? 0
                                     : program.find_first_not_of(" \t"));
        program = program.substr(0, program.find_first_of(" \t"));
        return at == 1 && !program.empty() && args[0] == program;
    }
    if (host_normal_path(interpreter) != exe && host_real_path(interpreter) != exe) return false;
    return argument.empty() ? at == 1 : at == 2 && args[1] == argument;
}

// The file operand an interpreter runs: its first operand that is not an
// option, unless an option gave it code to run instead.
std::size_t interpreter_operand(const std::vector<std::string>& args) {
    for (std::size_t i = 1; i < args.size() && i <= kScriptArguments; ++i) {
        const std::string& a = args[i];
        if (std::find(kCodeOptions.begin(), kCodeOptions.end(), a) != kCodeOptions.end()) return 0;
        if (a == "--") return i + 1 < args.size() ? i + 1 : 0;
        if (!a.starts_with('-') || a == "-") return a == "-" ? 0 : i;
    }
    return 0;
}

bool is_regular_file(PID pid, const std::string& argument) {
    struct stat st {};
    if (argument.starts_with('/')) return stat(argument.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    std::string relative = std::to_string(pid) + "/cwd/" + argument;
    return fstatat(proc_dir_fd(), relative.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode);
}

// The script the process runs, as an absolute path, or empty.
std::string script_of(PID pid, const std::string& exe, const std::vector<std::string>& args) {
    for (std::size_t at = 1; at <= 2 && at < args.size(); ++at) {
        if (is_regular_file(pid, args[at]) && runs_shebang_script(pid, exe, args, at))
            return absolute_path(pid, args[at]);
    }
    if (!is_interpreter(exe)) return {};
    std::size_t operand = interpreter_operand(args);
    if (operand == 0 || !is_regular_file(pid, args[operand])) return {};
    return absolute_path(pid, args[operand]);
}

void add_name(std::vector<std::string>& names, const std::string& exe, std::string name) {
    if (name.empty() || name == exe) return;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

}  // namespace

std::string host_normal_path(std::string_view path) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0; at <= path.size();) {
        std::size_t end = path.find('/', at);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(at, end - at);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string out;
    for (std::string_view part : parts) {
        out += '/';
        out += part;
    }
    return out.empty() ? "/" : out;
}

std::string host_real_path(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return {};
    std::string out = real;
    std::free(real);
    return out;
}

std::vector<std::string> host_process_other_names(const HostProcess& p) {
    std::vector<std::string> names;
    const std::string& exe = host_name(p.exe);
    std::vector<std::string> args = split_arguments(host_proc_cmdline(p.pid));
    // A command name of the full 15 bytes may be cut from a longer name.
    if (host_name(p.comm).size() < kCommLength) add_name(names, exe, host_name(p.comm));
    if (!args.empty() && args[0].starts_with('/')) add_name(names, exe, host_normal_path(args[0]));
    // A multi-call binary started by its own name runs the applet its first
    // argument names; started through a link, its command name is the applet.
    if (args.size() > 1 && base_name(exe) == "busybox" && base_name(args[0]) == "busybox")
        add_name(names, exe, args[1]);
    if (!args.empty()) add_name(names, exe, script_of(p.pid, exe, args));
    return names;
}
