// Sessions and queues: DosStartSession starts a real copy of a program as a
// child process, and its termination queue hands back the copy's exit status.
#include <unistd.h>

#include <cstdio>

#include <string>

#include "platform/common/session_copies.h"
#include "platform/sim/live_owner.h"
#include "platform/sim/sim.h"

namespace {

SessionTable sessions;

// The real process `pid` as the file records the holder of a queue or a copy.
Json holder(pid_t pid) {
    LiveOwner owner = owner_of(pid);
    return {{"owner", owner.pid}, {"ownerStart", owner.start}};
}

// This process as the holder of a queue.
Json queue_holder() {
    Json h = holder(getpid());
    h["by"] = sim_self().pid;
    return h;
}

Json own_queue() { return {{"owner", getpid()}}; }

// Starts the copy with its identity in the environment.
APIRET spawn_copy(const STARTDATA& sd, PID copyPid, pid_t* child) {
    std::string identity = std::to_string(copyPid) + "," + std::to_string(sim_self().pid);
    return session_spawn_copy(sd, kSelfVariable, identity, child) == 0 ? NO_ERROR
                                                                       : ERROR_SMG_START_FAILED;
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

}  // namespace

APIRET sim_create_queue(PHQUEUE phq, ULONG, PCSZ pszName) {
    if (phq == nullptr || pszName == nullptr) return ERROR_INVALID_PARAMETER;
    // Decided under the lock, so two tool processes cannot both take one
    // name. A name whose holder has ended is free again. Written with the
    // session's start or before any wait: until then no other tool process
    // may look at the file.
    StoreLock lock;
    store_change(OpDropEnded{});
    Json me = queue_holder();
    APIRET rc = model_queue_open(store_model(), pszName, me) ? ERROR_QUE_DUPLICATE : NO_ERROR;
    Json e = sim_event("DosCreateQueue");
    e["name"] = pszName;
    e["rc"] = rc;
    sim_record(std::move(e));
    if (rc != NO_ERROR) return rc;
    store_change(OpQueue{pszName, true, std::move(me)});
    *phq = session_queue_open(sessions, pszName);
    return rc;
}

APIRET sim_start_session(PSTARTDATA psd, PULONG pidSession, PPID ppid) {
    if (psd == nullptr || psd->PgmName == nullptr) return ERROR_INVALID_PARAMETER;
    SessionQueue* q = session_queue_named(sessions, psd->TermQ);
    // The lock is held across the spawn and let go only once everything,
    // the start included, is written: the copy waits for it before it reads
    // the file. The copy's pid stays in the file while it runs, so that
    // copies that overlap get pids of their own.
    StoreLock lock;
    store_change(OpDropEnded{});
    PID copyPid = model_fresh_pid(store_model(), sim_self().pid);
    pid_t child = 0;
    // A system that cannot start sessions fails every start with its code.
    auto refused = static_cast<APIRET>(
        json_field(model_section(store_model(), "system"), "startSessionError", 0));
    APIRET rc = q == nullptr ? ERROR_QUE_NAME_NOT_EXIST : refused;
    if (rc == NO_ERROR && copyPid == 0) {
        // Not the caller's doing: a code alone would leave it guessing.
        std::fflush(stdout);
        std::fprintf(stderr, "taskherd: %s: no process id is free for a PM copy\n",
                     store_path().c_str());
        rc = ERROR_SMG_START_FAILED;
    }
    if (rc == NO_ERROR) rc = spawn_copy(*psd, copyPid, &child);
    if (rc == NO_ERROR) store_change(OpCopy{copyPid, true, holder(child)});
    record_start(*psd, rc);
    lock.commit();
    store_release_all();
    if (rc != NO_ERROR) return rc;
    ULONG session = session_add_child(sessions, *q, child, copyPid);
    if (pidSession != nullptr) *pidSession = session;
    if (ppid != nullptr) *ppid = copyPid;
    return NO_ERROR;
}

APIRET sim_read_queue(HQUEUE hq, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf, ULONG,
                      BOOL32 wait, PBYTE ppriority, HEV) {
    SessionQueue* q = session_queue(sessions, hq);
    if (q == nullptr) return ERROR_QUE_INVALID_HANDLE;
    // The copy waited for needs the file.
    if (wait == DCWW_WAIT) store_release();
    APIRET rc = session_read_notice(*q, pRequest, pcbData, ppbuf, wait, ppriority);
    // The copy may have changed the file meanwhile.
    store_look_again();
    if (rc == NO_ERROR) store_change(OpCopy{pRequest->pid, false, Json()});
    return rc;
}

APIRET sim_close_queue(HQUEUE hq) {
    SessionQueue* q = session_queue(sessions, hq);
    if (q == nullptr) return ERROR_QUE_INVALID_HANDLE;
    store_change(OpQueue{q->name, false, own_queue()});
    sessions.queues.erase(hq);
    return NO_ERROR;
}

void sim_sessions_finish() {
    for (auto& [h, q] : sessions.queues) store_change(OpQueue{q.name, false, own_queue()});
    sessions.queues.clear();
}

void sim_sessions_reset() { sessions = SessionTable{}; }
