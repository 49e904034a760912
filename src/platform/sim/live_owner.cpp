// Whether a real process still runs, from /proc/PID/stat: its state and start time.
#include "platform/sim/live_owner.h"

#include "platform/common/proc_stat.h"

namespace {

// The state letter and start time of `pid`; false when it does not exist.
bool read_stat(long long pid, char* state, long long* start) {
    ProcStatText text;
    ProcStat f;
    if (!proc_read_stat(pid, text, &f)) return false;
    *state = f.state;
    *start = static_cast<long long>(f.startTime);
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
