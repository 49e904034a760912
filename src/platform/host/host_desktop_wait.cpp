// Polling a desktop's state until a change shows or the time is up.
#include "platform/host/host_desktop_wait.h"

#include <chrono>
#include <thread>

bool wait_for(const std::function<bool()>& applied, int ms) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (applied()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
