// Write errors on standard output, from the C stream and from DosWrite.
#include "platform/common/standard_output.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

int firstError = 0;

void on_broken_pipe(int) {}

}  // namespace

void standard_output_watch() {
    // A closed standard descriptor would be the next file opened (the lock,
    // say) and take the output: /dev/null read-only keeps its place, and a
    // write to it still fails with EBADF.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            int held = open("/dev/null", O_RDONLY | O_NOCTTY);
            if (held >= 0 && held != fd) close(held);
        }
    }
    struct sigaction sa {};
    sa.sa_handler = on_broken_pipe;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &sa, nullptr);
}

void standard_output_failed(int error) {
    if (firstError == 0) firstError = error;
}

bool standard_output_check(std::string* fault) {
    errno = 0;
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && errno != 0)
        standard_output_failed(errno);
    else if (std::ferror(stdout)) standard_output_failed(EIO);
    if (firstError == 0) return true;
    *fault = std::strerror(firstError);
    return false;
}
