// Sessions and queues on the host: DosStartSession starts a copy of a program
// as a child process that counts itself a PM process, and its termination
// queue hands back the copy's exit status.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "platform/common/argument_string.h"
#include "platform/host/host_process.h"

extern char** environ;

namespace {

struct Child {
    pid_t pid;
    ULONG sessionId;
};

struct Queue {
    std::string name;
    std::deque<Child> children;      // started with this queue as TermQ, not yet read
    std::deque<TERMNOTICE> notices;  // handed out; valid until the queue is closed
};

std::map<HQUEUE, Queue> queues;
HQUEUE nextQueue = 1;
ULONG nextSession = 1;

Queue* find_queue(HQUEUE hq) {
    auto it = queues.find(hq);
    return it == queues.end() ? nullptr : &it->second;
}

Queue* find_queue(PCSZ name) {
    if (name == nullptr) return nullptr;
    for (auto& [h, q] : queues) {
        if (host_iequal(q.name, name)) return &q;
    }
    return nullptr;
}

// Starts PgmName with its inputs split back into arguments, in this
// environment plus the mark of a PM copy. 0 or the spawn's errno.
int spawn_copy(const STARTDATA& sd, pid_t* child) {
    std::vector<std::string> args = {sd.PgmName};
    for (std::string& a : split_arguments(sd.PgmInputs ? sd.PgmInputs : "")) args.push_back(a);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::string prefix = std::string(kHostPmCopyVariable) + "=";
    std::string mark = prefix + "1";
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) envp.push_back(*e);
    }
    envp.push_back(mark.data());
    envp.push_back(nullptr);

    // The copy writes to the same stdout and stderr: what is buffered comes first.
    std::fflush(stdout);
    std::fflush(stderr);
    return posix_spawn(child, sd.PgmName, nullptr, nullptr, argv.data(), envp.data());
}

ULONG exit_code(int status) {
    if (WIFEXITED(status)) return static_cast<ULONG>(WEXITSTATUS(status));
    return 128 + static_cast<ULONG>(WTERMSIG(status));
}

}  // namespace

APIRET host_create_queue(PHQUEUE phq, ULONG, PCSZ pszName) {
    if (phq == nullptr || pszName == nullptr) return ERROR_INVALID_PARAMETER;
    if (find_queue(pszName) != nullptr) return ERROR_QUE_DUPLICATE;
    *phq = nextQueue++;
    queues[*phq].name = pszName;
    return NO_ERROR;
}

APIRET host_start_session(PSTARTDATA psd, PULONG pidSession, PPID ppid) {
    if (psd == nullptr || psd->PgmName == nullptr) return ERROR_INVALID_PARAMETER;
    Queue* q = find_queue(psd->TermQ);
    if (q == nullptr) return ERROR_QUE_NAME_NOT_EXIST;
    pid_t child = 0;
    if (spawn_copy(*psd, &child) != 0) return ERROR_SMG_START_FAILED;
    ULONG session = nextSession++;
    q->children.push_back({child, session});
    if (pidSession != nullptr) *pidSession = session;
    if (ppid != nullptr) *ppid = static_cast<PID>(child);
    return NO_ERROR;
}

APIRET host_read_queue(HQUEUE hq, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf, ULONG,
                       BOOL32 wait, PBYTE ppriority, HEV) {
    Queue* q = find_queue(hq);
    if (q == nullptr) return ERROR_QUE_INVALID_HANDLE;
    if (pRequest == nullptr || pcbData == nullptr || ppbuf == nullptr)
        return ERROR_INVALID_PARAMETER;
    // Nothing can ever arrive without a started child: never wait for it.
    if (q->children.empty()) return ERROR_QUE_EMPTY;
    Child c = q->children.front();
    int status = 0;
    pid_t r;
    do {
        r = waitpid(c.pid, &status, wait == DCWW_NOWAIT ? WNOHANG : 0);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return ERROR_QUE_EMPTY;
    q->children.pop_front();
    if (r < 0) return ERROR_QUE_EMPTY;
    q->notices.push_back(TERMNOTICE{static_cast<USHORT>(c.sessionId), 0, exit_code(status)});
    pRequest->pid = static_cast<PID>(c.pid);
    pRequest->ulData = 0;
    *pcbData = sizeof(TERMNOTICE);
    *ppbuf = &q->notices.back();
    if (ppriority != nullptr) *ppriority = 0;
    return NO_ERROR;
}

APIRET host_close_queue(HQUEUE hq) {
    return queues.erase(hq) == 1 ? NO_ERROR : ERROR_QUE_INVALID_HANDLE;
}
