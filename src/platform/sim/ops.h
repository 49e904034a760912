// The changes a tool process makes, kept as operations so that they can be
// applied again when the file changed underneath before they were written.
#pragma once

#include <string>
#include <variant>

#include "platform/sim/model.h"

struct OpEvent {
    Json event;
};
struct OpClock {
    ULONG ms;
};
struct OpKill {
    PID pid;
};
struct OpEndProcess {
    PID pid;
};
struct OpWindowPos {
    HWND hwnd;
    HWND behind;
    LONG x, y, cx, cy;
    ULONG fl;
};
struct OpRestore {
    HWND hwnd;
};
struct OpFocus {
    HWND hwnd;
};
struct OpVisibility {
    HSWITCH hswitch;
    ULONG visibility;
};
struct OpWindowState {
    HWND hwnd;
    ULONG what;
    LONG value;
};
// `owner` names the real process that holds a queue or runs a copy (for a
// queue also the pid the file gives it), the one whose queue is closed.
struct OpQueue {
    std::string name;
    bool open;
    Json owner;
};
struct OpCopy {
    PID pid;
    bool running;
    Json owner;
};
struct OpDropEnded {};

using SimOp = std::variant<OpEvent, OpClock, OpKill, OpEndProcess, OpWindowPos, OpRestore, OpFocus,
                           OpVisibility, OpWindowState, OpQueue, OpCopy, OpDropEnded>;

// Applies one operation; false with `fault` when it leaves the file invalid.
bool op_apply(SimModel& m, const SimOp& op, std::string* fault);
