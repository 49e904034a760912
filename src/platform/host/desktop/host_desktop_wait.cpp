// Polling a desktop's state until a change shows or the time is up.
#include "platform/host/desktop/host_desktop_wait.h"

#include <algorithm>
#include <chrono>
#include <thread>

bool wait_for(const std::function<bool()>& applied, int ms,
              const std::function<void(std::chrono::microseconds)>& pause) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    // Short steps first: most changes show within a millisecond or two, and
    // /A waits once for every window.
    auto step = std::chrono::microseconds(250);
    for (;;) {
        if (applied()) return true;
        if (Clock::now() >= deadline) return false;
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        auto wait = std::min(step, left);
        if (pause) {
            pause(wait);
        } else {
            std::this_thread::sleep_for(wait);
        }
        step = std::min<std::chrono::microseconds>(step * 2, std::chrono::milliseconds(5));
    }
}
