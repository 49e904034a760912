// Writes CP850 bytes with DosWrite under the locale it was started with, then
// "|rc actual" on standard error. "text": a few letters to standard output.
// "full": 3000 box-drawing bytes into a non-blocking 4096-byte pipe.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/os2.h"

namespace {

// Makes fd 1 a pipe that takes at most 4096 bytes and then refuses more.
bool stdout_to_small_pipe() {
    int ends[2];
    if (pipe(ends) != 0 || fcntl(ends[1], F_SETPIPE_SZ, 4096) != 4096) return false;
    if (fcntl(ends[1], F_SETFL, O_NONBLOCK) != 0) return false;
    return dup2(ends[1], 1) == 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string text = "A\x84\x94\x81\x8E\x99\x9A\xE1\x82\xC4\xFF\r\n";
    if (argc > 1 && std::strcmp(argv[1], "full") == 0) {
        if (!stdout_to_small_pipe()) return 2;
        text.assign(3000, '\xC4');
    }
    ULONG actual = 0;
    APIRET rc = DosWrite(HF_STDOUT, text.data(), static_cast<ULONG>(text.size()), &actual);
    std::fprintf(stderr, "|%u %u", static_cast<unsigned>(rc), static_cast<unsigned>(actual));
    return 0;
}
