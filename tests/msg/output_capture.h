// Captures what a piece of code writes to file descriptors 1 and 2.
#pragma once

#include <functional>
#include <string>

struct CapturedOutput {
    std::string out;
    std::string err;
};

// Runs `code` with fd 1 and fd 2 sent to temporary files (stdout flushed on
// both sides) and returns what landed there.
CapturedOutput capture_output(const std::function<void()>& code);
