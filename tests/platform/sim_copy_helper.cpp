// A stand-in for the PM copy of the tool: starts the platform, prints the
// identity and arguments it was given, records one call, and exits with the
// code named by its first argument.
#include <cstdio>
#include <cstdlib>

#include "platform/backend.h"

int main(int argc, char** argv) {
    if (platform_start(argc, argv) != 0) return 100;
    PPIB pib = nullptr;
    DosGetInfoBlocks(nullptr, &pib);
    std::printf("pid=%u ppid=%u type=%u\n", pib->pib_ulpid, pib->pib_ulppid, pib->pib_ultype);
    for (int i = 1; i < argc; ++i) std::printf("[%s]\n", argv[i]);
    DosSleep(0);
    platform_finish();
    return argc > 1 ? std::atoi(argv[1]) : 0;
}
