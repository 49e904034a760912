// The short, bounded wait for a desktop to carry out what it was asked.
#pragma once

#include <chrono>
#include <functional>

// Asks `applied` again every few milliseconds until it holds or `ms` (about
// two seconds unless told) have passed; true when it held. Between two asks
// it sleeps a step, or calls `pause` with the step where the desktop can
// wake sooner, on news of a change.
bool wait_for(const std::function<bool()>& applied, int ms = 2000,
              const std::function<void(std::chrono::microseconds)>& pause = {});
