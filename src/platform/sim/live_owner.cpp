// Whether a real process still runs, from /proc/PID/stat: its state and start time.
#include "platform/sim/live_owner.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// The state letter and start time of `pid`; false when it does not exist.
bool read_stat(long long pid, char* state, long long* start) {
    if (pid <= 0) return false;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
