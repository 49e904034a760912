// The short, bounded wait for a desktop to carry out what it was asked.
#pragma once

#include <functional>

// Asks `applied` again every few milliseconds until it holds or `ms` (about
// two seconds unless told) have passed; true when it held.
bool wait_for(const std::function<bool()>& applied, int ms = 2000);
