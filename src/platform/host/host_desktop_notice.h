// The desktop half's own lines on standard error: what the desktop cannot do.
#pragma once

#include <initializer_list>

#include "msg/message_numbers.h"
#include "platform/os2.h"

// Prints message `number` of the program's catalogue with `insert` as %1,
// once per connection to the desktop: a command says it once, also under /All.
void desktop_notice(ULONG number, const char* insert);
// The same with `inserts` as %1, %2, ...
void desktop_notice(ULONG number, std::initializer_list<const char*> inserts);
// Lets every notice be said again, for the next connection.
void desktop_notices_reset();
