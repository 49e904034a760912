// The entry point: starts the platform, runs the command, writes back.
#include <cstdio>
#include <string>

#include "main/driver.h"
#include "platform/backend.h"
#include "platform/common/standard_output.h"

int main(int argc, char** argv) {
    standard_output_watch();
    if (platform_start(argc, argv) != 0) return 1;
    APIRET rc = run_command(argc, argv);
    std::string lost;
    bool written = standard_output_check(&lost);
    platform_finish();
    // What was done is in the system file; that the output is not complete
    // must not go unseen.
    if (!written) {
        std::fprintf(stderr, "taskherd: standard output: %s\n", lost.c_str());
        return 1;
    }
    // The shell keeps only the low 8 bits of the full code.
    return static_cast<int>(rc);
}
