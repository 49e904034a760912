// The title search: a /X: pattern checked once and searched for in titles.
#pragma once

#include "platform/os2.h"
#include "urgx/regauto.h"

// 0 when the pattern compiles and (with a subject) occurs in it; 2 when it does
// not occur; 87 for a null pattern or one that does not compile. The record
// of the latest pattern is kept for the next call with the same text.
APIRET regex_search(const char* pattern, const char* subject);

// True when the pattern is not null and compiles.
bool regex_validate(const char* pattern);

// A pattern compiled for a whole command, so that a pass over the window
// list neither compiles it nor compares its text again for each title; null
// for a null pattern or one that does not compile.
RegautoPtr regex_compile_title(const char* pattern);

// 0 when the compiled pattern occurs in the subject, 2 when it does not.
APIRET regex_search_compiled(const regauto* pattern, const char* subject);
