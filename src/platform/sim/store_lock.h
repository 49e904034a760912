// The locks of the system file. A tool process holds an OFD write lock on the
// file itself from its first look until it waits or ends, so that what it
// decides on cannot change under it; every write also holds PATH.lock, with
// an OFD write lock and flock (the lock that programs from outside take).
// The lock file is never a link, a special file or another user's, and it
// may be opened only by those who may write. Every wait is bounded.
#pragma once

#include <sys/stat.h>

#include <string>

// Takes PATH.lock for the system file `file` (its stat): the descriptor, or
// -1 with `fault` ("cannot lock: ...").
int lock_file_take(const std::string& lockPath, const struct stat& file, std::string* fault);

// Takes the lock on the system file at `path`: true with *fd, or with *fd -1
// when the caller may not write the file; false with `fault` ("cannot lock: ...").
bool run_lock_take(const std::string& path, int* fd, std::string* fault);
// Locks the new version of the file, written to `fd`, before it takes the
// path: nobody can take it in between.
bool run_lock_new_version(int fd);
