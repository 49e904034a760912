// Sessions and queues: DosStartSession starts a real copy of a program as a
// child process, and its termination queue hands back the copy's exit status.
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
#include "platform/sim/sim.h"
#include "platform/sim/sim_text.h"

extern char** environ;

namespace {

struct Child {
    pid_t pid;
    PID copyPid;
    ULONG sessionId;
};

struct Queue {
    std::string name;
    std::deque<Child> children;     // started with this queue as TermQ, not yet read
    std::deque<TERMNOTICE> notices; // handed out; valid until the queue is closed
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
        if (ascii_iequal(q.name, name)) return &q;
    }
    return nullptr;
}

// One above the highest pid in the file, the tool's own included.
PID fresh_pid(const SimModel& m) {
    std::int64_t top = std::max<std::int64_t>(json_field(model_section(m, "self"), "pid", 64),
                                              sim_self().pid);
    for (const Json& p : model_list(m, "processes")) top = std::max(top, json_field(p, "pid", 0));
    return static_cast<PID>(top + 1);
}

// Starts PgmName with its inputs split back into arguments, in this
// environment plus the copy's identity. 0 or the spawn's errno.
int spawn_copy(const STARTDATA& sd, PID copyPid, pid_t* child) {
    std::vector<std::string> args = {sd.PgmName};
    for (std::string& a : split_arguments(sd.PgmInputs ? sd.PgmInputs : "")) args.push_back(a);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::string prefix = std::string(kSelfVariable) + "=";
    std::string identity = prefix + std::to_string(copyPid) + "," + std::to_string(sim_self().pid);
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) envp.push_back(*e);
    }
    envp.push_back(identity.data());
    envp.push_back(nullptr);

    // The copy writes to the same stdout and stderr: what is buffered comes first.
    std::fflush(stdout);
    std::fflush(stderr);
    return posix_spawn(child, sd.PgmName, nullptr, nullptr, argv.data(), envp.data());
}

void record_start(const STARTDATA& sd, APIRET rc) {
    Json e = sim_event("DosStartSession");
    e["pgmName"] = sd.PgmName;
    e["pgmInputs"] = sd.PgmInputs ? sd.PgmInputs : "";
    e["termQ"] = sd.TermQ ? sd.TermQ : "";
    e["sessionType"] = sd.SessionType;
    e["related"] = sd.Related;
    e["fgBg"] = sd.FgBg;
    e["inheritOpt"] = sd.InheritOpt;
    e["rc"] = rc;
    sim_record(std::move(e));
}

ULONG exit_code(int status) {
    if (WIFEXITED(status)) return static_cast<ULONG>(WEXITSTATUS(status));
    return 128 + static_cast<ULONG>(WTERMSIG(status));
}

}  // namespace

APIRET sim_create_queue(PHQUEUE phq, ULONG, PCSZ pszName) {
    if (phq == nullptr || pszName == nullptr) return ERROR_INVALID_PARAMETER;
    // Under the lock, so two tool processes cannot both take one name.
    StoreLock lock;
    APIRET rc = model_queue_open(store_model(), pszName) ? ERROR_QUE_DUPLICATE : NO_ERROR;
    Json e = sim_event("DosCreateQueue");
    e["name"] = pszName;
    e["rc"] = rc;
    sim_record(std::move(e));
    if (rc == NO_ERROR) {
        store_change(OpQueue{pszName, true});
        *phq = nextQueue++;
        queues[*phq].name = pszName;
    }
    lock.commit();
    return rc;
}

APIRET sim_start_session(PSTARTDATA psd, PULONG pidSession, PPID ppid) {
    if (psd == nullptr || psd->PgmName == nullptr) return ERROR_INVALID_PARAMETER;
    Queue* q = find_queue(psd->TermQ);
    // The copy reads the file as it starts: everything pending goes first.
    // The lock is held across the spawn, so the start is in the file before
    // anything the copy records.
    StoreLock lock;
    lock.commit();
    PID copyPid = fresh_pid(store_model());
    pid_t child = 0;
    // A system that cannot start sessions fails every start with its code.
    auto refused = static_cast<APIRET>(
        json_field(model_section(store_model(), "system"), "startSessionError", 0));
    APIRET rc = q == nullptr ? ERROR_QUE_NAME_NOT_EXIST : refused;
    if (rc == NO_ERROR)
        rc = spawn_copy(*psd, copyPid, &child) == 0 ? NO_ERROR : ERROR_SMG_START_FAILED;
    record_start(*psd, rc);
    lock.commit();
    if (rc != NO_ERROR) return rc;
    ULONG session = nextSession++;
    q->children.push_back({child, copyPid, session});
    if (pidSession != nullptr) *pidSession = session;
    if (ppid != nullptr) *ppid = copyPid;
    return NO_ERROR;
}

APIRET sim_read_queue(HQUEUE hq, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf, ULONG,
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
    // The copy has changed the file meanwhile.
    store_look_again();
    q->children.pop_front();
    if (r < 0) return ERROR_QUE_EMPTY;
    q->notices.push_back(TERMNOTICE{static_cast<USHORT>(c.sessionId), 0, exit_code(status)});
    pRequest->pid = c.copyPid;
    pRequest->ulData = 0;
    *pcbData = sizeof(TERMNOTICE);
    *ppbuf = &q->notices.back();
    if (ppriority != nullptr) *ppriority = 0;
    return NO_ERROR;
}

APIRET sim_close_queue(HQUEUE hq) {
    Queue* q = find_queue(hq);
    if (q == nullptr) return ERROR_QUE_INVALID_HANDLE;
    store_change(OpQueue{q->name, false});
    queues.erase(hq);
    return NO_ERROR;
}

void sim_sessions_finish() {
    for (auto& [h, q] : queues) store_change(OpQueue{q.name, false});
    queues.clear();
}

void sim_sessions_reset() {
    queues.clear();
    nextQueue = 1;
    nextSession = 1;
}
