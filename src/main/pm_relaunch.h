// Running the command again as a PM process when the tool is not one.
#pragma once

#include "main/command_line.h"

// Sets *isPm when the tool is a PM process (and returns 0 at once). Otherwise
// runs the command in a PM child session of the tool's own executable, waits
// for it and returns its result, or the code of the first failing step. For
// the tool's own session, " /PID:0x%04x" with `pid` is appended. The
// termination queue is named after the caller's pid and the time of day; a
// name in use is tried again with the next hundredth.
APIRET run_as_pm_process(bool* isPm, ULONG pid, ProgramIdKind idKind);
