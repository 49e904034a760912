// A fake process table behind the platform seam, written in the status
// buffer's record layout, for the snapshot and lookup tests.
#pragma once

#include <string>
#include <vector>

#include "platform/backend.h"

struct FakeProcess {
    ULONG pid;
    ULONG ppid;
    ULONG type;
    const char* module;  // null: the module name cannot be queried
    USHORT threads;
};

struct FakeProcessTable {
    std::vector<FakeProcess> processes;
    APIRET serviceError = 0;
    APIRET moduleHandleError = 0;
    bool only16BitService = false;
    bool leavesNeededSize = false;  // a too small buffer gets the size it needs
    bool untagged = false;          // ... without QS_SIZE_NEEDED_TAG
    bool answersForOnePid = false;  // a pid other than 0 asks for that process alone
    ULONG selfPid = 0;              // DosGetInfoBlocks of the tool; 0: the call fails
    int serviceCalls = 0;
    std::vector<ULONG> pidsAsked;  // the pid of every call of the 32-bit service
    int handleQueries = 0;
    std::vector<ULONG> sizesOffered;
};

// The table the fake backend serves; reset by install_fake_processes.
extern FakeProcessTable fakeTable;

// Installs the fake backend with an empty table.
void install_fake_processes();
