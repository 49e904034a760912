// Capturing fd 1 and fd 2 through temporary files and dup2.
#include "output_capture.h"

#include <unistd.h>

#include <cstdio>

namespace {

std::string read_all(std::FILE* file) {
    std::string text;
    // The captured writes went through dup2 copies that share this file's offset, leaving it at
    // their end; without rewinding, the first read would find nothing.
    std::rewind(file);
    char chunk[4096];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    return text;
}

}  // namespace

CapturedOutput capture_output(const std::function<void()>& code) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::fflush(stdout);
    std::fflush(stderr);
    int savedOut = dup(1);
    int savedErr = dup(2);
    dup2(fileno(out), 1);
    dup2(fileno(err), 2);
    code();
    // Text still buffered must go out while 1 and 2 lead to the temporary files; after the dup2
    // calls below it would reach the real output.
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(savedOut);
    close(savedErr);
    CapturedOutput captured{read_all(out), read_all(err)};
    std::fclose(out);
    std::fclose(err);
    return captured;
}
