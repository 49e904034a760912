// The short, bounded wait for a desktop to carry out what it was asked.
#pragma once

#include <functional>

// Asks `applied` again every few milliseconds until it holds or about two
// seconds have passed; true when it held.
bool wait_for(const std::function<bool()>& applied);
