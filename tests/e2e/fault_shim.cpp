// Preloaded into the tool to make chosen calls fail as a failing disk would:
//   TASKHERD_SHIM_CLOSE_TMP=1  close() of a file whose name ends in ".tmp"
//                              closes it, then fails with EIO;
//   TASKHERD_SHIM_STDOUT=1     write() on standard output fails with EIO.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool names_temporary(int fd) {
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n < 4) return false;
    target[n] = '\0';
    return std::strcmp(target + n - 4, ".tmp") == 0;
}

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int close(int fd) {
    static auto real = next<int (*)(int)>("close");
    bool fails = std::getenv("TASKHERD_SHIM_CLOSE_TMP") != nullptr && names_temporary(fd);
    int rc = real(fd);
    if (!fails) return rc;
    errno = EIO;
    return -1;
}

extern "C" ssize_t write(int fd, const void* buf, size_t count) {
    static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    if (fd == 1 && std::getenv("TASKHERD_SHIM_STDOUT") != nullptr) {
        errno = EIO;
        return -1;
    }
    return real(fd, buf, count);
}
