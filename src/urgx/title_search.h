// The title search: a /X: pattern checked once and searched for in titles.
#pragma once

#include "platform/os2.h"

// 0 when the pattern compiles and (with a subject) occurs in it; 2 when it does
// not occur; 87 for a null pattern or one that does not compile. The record
// of the latest pattern is kept for the next call with the same text.
APIRET regex_search(const char* pattern, const char* subject);

// True when the pattern is not null and compiles.
bool regex_validate(const char* pattern);
