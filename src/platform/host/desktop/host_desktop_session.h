// Terminal windows as sessions: the shell that runs on a terminal emulator's
// window, found in /proc.
#pragma once

#include <map>
#include <vector>

#include "platform/os2.h"

// What one child process of a window's owner tells about its terminal.
// Each part is read once it is asked for.
struct ShellChild {
    PID pid = 0;
    unsigned long windowId = 0;  // its WINDOWID, 0 when it has none
    bool leadsPty = false;       // a session leader on a pseudo-terminal
    bool windowIdRead = false;
    bool statRead = false;  // leadsPty is known
};

// The children of one owner as far as they have been read.
struct OwnerChildren {
    std::vector<ShellChild> children;
    bool whole = false;   // false: only those its main thread started
    bool listed = false;  // the kernel keeps children lists for its threads
};
// The children of each owner seen during one reading of the switch list.
using ChildrenCache = std::map<PID, OwnerChildren>;

// The shell of the terminal window `window` of process `owner`: the child
// whose WINDOWID is the window, else the only child that leads a session on a
// pseudo-terminal; 0 when the window is no terminal session.
PID terminal_shell(PID owner, unsigned long window, ChildrenCache* cache);
