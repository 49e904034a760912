// Copies of a program started as child sessions, and the termination queues
// that hand back their results: what every backend that starts real child
// processes does alike.
#pragma once

#include <sys/types.h>

#include <deque>
#include <map>
#include <string>

#include "platform/os2.h"

struct SessionChild {
    pid_t pid;        // the real child process
    PID reportedPid;  // the pid the platform reports for it
    ULONG sessionId;
};

struct SessionQueue {
    std::string name;
    std::deque<SessionChild> children;  // started with this queue as TermQ, not yet read
    std::deque<TERMNOTICE> notices;     // handed out; valid until the queue is closed
};

struct SessionTable {
    std::map<HQUEUE, SessionQueue> queues;
    HQUEUE nextQueue = 1;
    ULONG nextSession = 1;
};

SessionQueue* session_queue(SessionTable& table, HQUEUE hq);
// The queue of that name, without regard to case; null when none is open.
SessionQueue* session_queue_named(SessionTable& table, PCSZ name);
HQUEUE session_queue_open(SessionTable& table, PCSZ name);

// Starts PgmName with PgmInputs split back into arguments, in this process's
// environment with `variable` set to `value` in place of any inherited one.
// 0 or the spawn's errno.
int session_spawn_copy(const STARTDATA& sd, const char* variable, const std::string& value,
                       pid_t* child);

// Keeps a started child with its queue; returns its session id.
ULONG session_add_child(SessionTable& table, SessionQueue& queue, pid_t pid, PID reportedPid);

// Waits for the oldest child of the queue to end (with DCWW_NOWAIT only
// looks) and hands back its termination notice. A queue without children
// never waits: ERROR_QUE_EMPTY.
APIRET session_read_notice(SessionQueue& queue, PREQUESTDATA request, PULONG pcbData, PPVOID ppbuf,
                           BOOL32 wait, PBYTE ppriority);
