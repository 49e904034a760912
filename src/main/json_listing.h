// The List action's entries as one JSON array, for scripts.
#pragma once

#include <memory>

#include "platform/os2.h"
#include "proc/process_snapshot.h"

class JsonListing {
public:
    JsonListing();
    ~JsonListing();
    // Adds the entry with what the desktop and the snapshot know about it.
    void add(const SWENTRY& entry, const ProcessSnapshot* snapshot);
    // Prints the array: indented on a terminal, on one line otherwise.
    void print() const;

private:
    struct Rows;
    std::unique_ptr<Rows> rows_;
};
