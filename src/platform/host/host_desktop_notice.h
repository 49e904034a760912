// The desktop half's own lines on standard error: what the desktop cannot do.
#pragma once

#include "platform/os2.h"

// Prints message `number` of the program's catalogue with `insert` as %1.
void desktop_notice(ULONG number, const char* insert);
