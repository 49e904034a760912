// Starting copies of a program and reading their termination notices.
#include "platform/common/session_copies.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/common/argument_string.h"
#include "platform/common/ascii_name.h"

// Starts child processes and turns the end of each into a termination notice. A caller opens a
// queue in the table, spawns a copy, files its pid with session_add_child and later calls
// session_read_notice, which takes the children in the order they were added. The table carries
// the handle and session counters from one call to the next.
extern char** environ;

namespace {

// waitpid is called without WUNTRACED, so a status that is no exit means death by a signal:
// SIGKILL (9) gives 128 + 9 = 137.
ULONG exit_code(int status) {
    if (WIFEXITED(status)) return static_cast<ULONG>(WEXITSTATUS(status));
    return 128 + static_cast<ULONG>(WTERMSIG(status));
}

}  // namespace

SessionQueue* session_queue(SessionTable& table, HQUEUE hq) {
    auto it = table.queues.find(hq);
    return it == table.queues.end() ? nullptr : &it->second;
}

SessionQueue* session_queue_named(SessionTable& table, PCSZ name) {
    if (name == nullptr) return nullptr;
    for (auto& [h, q] : table.queues) {
        if (ascii_iequal(q.name, name)) return &q;
    }
    return nullptr;
}

HQUEUE session_queue_open(SessionTable& table, PCSZ name) {
    HQUEUE hq = table.nextQueue++;
    table.queues[hq].name = name;
    return hq;
}

int session_spawn_copy(const STARTDATA& sd, const char* variable, const std::string& value,
                       pid_t* child) {
    std::vector<std::string> args = {sd.PgmName};
    for (std::string& a : split_arguments(sd.PgmInputs ? sd.PgmInputs : "")) args.push_back(a);
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must be complete by now: a later
    // push_back could move them.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::string prefix = std::string(variable) + "=";
    std::string setting = prefix + value;
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) {
        // With the '=' in the comparison, a longer name that merely begins with `variable` is
        // kept.
        if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) envp.push_back(*e);
    }
    envp.push_back(setting.data());
    envp.push_back(nullptr);

    // The copy writes to the same stdout and stderr: what is buffered comes first.
    std::fflush(stdout);
    std::fflush(stderr);
    return posix_spawn(child, sd.PgmName, nullptr, nullptr, argv.data(), envp.data());
}

ULONG session_add_child(SessionTable& table, SessionQueue& queue, pid_t pid, PID reportedPid) {
    ULONG session = table.nextSession++;
    queue.children.push_back({pid, reportedPid, session});
    return session;
}

APIRET session_read_notice(SessionQueue& queue, PREQUESTDATA request, PULONG pcbData, PPVOID ppbuf,
                           BOOL32 wait, PBYTE ppriority) {
    if (request == nullptr || pcbData == nullptr || ppbuf == nullptr)
        return ERROR_INVALID_PARAMETER;
    // Nothing can ever arrive without a started child: never wait for it.
    if (queue.children.empty()) return ERROR_QUE_EMPTY;
    SessionChild c = queue.children.front();
    int status = 0;
    pid_t r;
    do {
        r = waitpid(c.pid, &status, wait == DCWW_NOWAIT ? WNOHANG : 0);
    } while (r < 0 && errno == EINTR);
    // Still running under DCWW_NOWAIT: the child stays at the front for the next read.
    if (r == 0) return ERROR_QUE_EMPTY;
    queue.children.pop_front();
    // The child could not be waited for; as it is already dropped, the next read turns to the one
    // behind it.
    if (r < 0) return ERROR_QUE_EMPTY;
    // A deque's push_back leaves its elements where they are, so notices handed out earlier stay
    // valid.
    queue.notices.push_back(TERMNOTICE{static_cast<USHORT>(c.sessionId), 0, exit_code(status)});
    request->pid = c.reportedPid;
    request->ulData = 0;
    *pcbData = sizeof(TERMNOTICE);
    *ppbuf = &queue.notices.back();
    if (ppriority != nullptr) *ppriority = 0;
    return NO_ERROR;
}
