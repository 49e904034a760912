// The entry point: starts the platform, runs the command, writes back.
#include <cstdio>

#include "main/driver.h"
#include "platform/backend.h"

int main(int argc, char** argv) {
    if (platform_start(argc, argv) != 0) return 1;
    APIRET rc = run_command(argc, argv);
    std::fflush(stdout);
    platform_finish();
    // The shell keeps only the low 8 bits of the full code.
    return static_cast<int>(rc);
}
