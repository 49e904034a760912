// PATH.lock: opened so that no link or special file can stand in for it, and
// held with an OFD write lock (which a process that may only read cannot
// take) and flock (which programs from outside take), waited for with a bound.
#pragma once

#include <sys/stat.h>

#include <string>

// Takes both locks on `lockPath` for the system file `file` (its stat): the
// descriptor, or -1 with `fault` ("cannot lock: ...").
int lock_file_take(const std::string& lockPath, const struct stat& file, std::string* fault);
