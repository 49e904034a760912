// Whether a real process still runs, from /proc/PID/stat: its state and start time.
#include "platform/sim/live_owner.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <string>

namespace {

// /proc/PID/stat as it is now; empty when the process is gone, also when it
// ends while it is read (the read then fails with ESRCH).
std::string stat_text(long long pid) {
    std::string path = "/proc/" + std::to_string(pid) + "/stat";
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char buf[4096];
    ssize_t n;
    do {
        n = read(fd, buf, sizeof buf);
    } while (n < 0 && errno == EINTR);
    close(fd);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// The state letter and start time of `pid`; false when it does not exist.
bool read_stat(long long pid, char* state, long long* start) {
    if (pid <= 0) return false;
    std::string text = stat_text(pid);
    // The command name in parentheses may hold blanks and parentheses itself.
    std::size_t close = text.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    fields >> *state;
    // Field 3 is the state; the start time is field 22.
    for (int i = 4; i < 22 && fields >> field; ++i) {
    }
    *start = 0;
    fields >> *start;
    return true;
}

}  // namespace

LiveOwner owner_of(pid_t pid) {
    LiveOwner owner{pid, 0};
    char state = 0;
    long long start = 0;
    if (read_stat(pid, &state, &start)) owner.start = start;
    return owner;
}

bool owner_alive(const LiveOwner& owner) {
    char state = 0;
    long long start = 0;
    if (!read_stat(owner.pid, &state, &start)) return false;
    if (state == 'Z' || state == 'X') return false;
    return owner.start == 0 || start == owner.start;
}
