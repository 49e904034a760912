// Terminal windows as sessions: the shell that runs on a terminal emulator's
// window, found in /proc.
#pragma once

#include <map>
#include <vector>

#include "platform/os2.h"

// What one child process of a window's owner tells about its terminal.
struct ShellChild {
    PID pid = 0;
    unsigned long windowId = 0;  // its WINDOWID, 0 when it has none
    bool leadsPty = false;       // a session leader on a pseudo-terminal
};
// The children of each owner seen during one reading of the switch list.
using ChildrenCache = std::map<PID, std::vector<ShellChild>>;

// The shell of the terminal window `window` of process `owner`: the child
// whose WINDOWID is the window, else the only child that leads a session on a
// pseudo-terminal; 0 when the window is no terminal session.
PID terminal_shell(PID owner, unsigned long window, ChildrenCache* cache);
