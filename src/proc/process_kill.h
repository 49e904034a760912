// Process termination: the plain kill, and the forced one where it is refused.
#pragma once

#include "platform/os2.h"

// 0 when the process was killed either way; else the code of the plain kill.
// Prints its own progress and failure lines.
APIRET kill_program(ULONG pid);
