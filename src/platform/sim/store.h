// The system file on disk: the first load, seeing changes made from outside,
// and writing back under the file's locks.
#pragma once

#include <string>

#include "platform/sim/model.h"
#include "platform/sim/ops.h"

// Loads the file for the first time, without touching it; false with `fault`
// (the OS error text, "line L, column C: ..." or "field.path: ...").
bool store_open(const std::string& path, std::string* fault);
const std::string& store_path();

// The model as the file is now, with this process's pending changes applied.
// A file that became unreadable or invalid ends the process with exit code 1.
SimModel& store_model();
// After this process waited (a sleep, a child session): the next look at
// the model reads the file's stamp again, however recent the last look was.
void store_look_again();
// Applies a change to the model and keeps it for writing back.
void store_change(SimOp op);
// Writes pending changes back; nothing when there are none.
void store_flush();
// Before this process waits for others (a real sleep, a child session):
// writes what is pending and lets go of PATH.lock until the next look.
void store_release();
// Lets go of the parsed file as well, for a wait that may be long (a child
// session): the next look reads it again.
void store_release_all();
// Prints "taskherd: NAME: FAULT" and ends the process with exit code 1.
[[noreturn]] void store_fatal(const std::string& name, const std::string& fault);

// Holds PATH.lock for a read-modify-write: from here on the model is the file
// as it is under the lock; commit() writes what is pending. Released at scope
// end; the lock on the file itself stays until store_release() or the end.
class StoreLock {
public:
    StoreLock();
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    void commit();

private:
    int fd_;
};

void store_reset();
