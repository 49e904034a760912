// A process's files in /proc, relative to the one open /proc, so that no
// look walks the path from the root again.
#include "platform/host/host_proc_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The longest command line part that names a program and its script.
constexpr std::size_t kCmdlineRead = 8192;

using ProcPath = char[64];

// Joins pid and file without a leading slash, so "42/stat" resolves against the open /proc
// directory. Text beyond the 64 bytes of `path` is cut, still with its terminator.
void proc_path(PID pid, const char* file, ProcPath& path) {
    std::snprintf(path, sizeof path, "%u/%s", pid, file);
}

// O_CLOEXEC is added to the caller's flags so that programs started by this process don't inherit
// the descriptor.
int open_file(PID pid, const char* file, int flags) {
    ProcPath path;
    proc_path(pid, file, path);
    return openat(proc_dir_fd(), path, flags | O_CLOEXEC);
}

// The hexadecimal mask after `label` in a status text.
unsigned long long status_mask(const std::string& text, const char* label) {
    // Callers put the newline into `label`, so it matches only at the start of a line; strtoull
    // then skips the blank before the digits. A missing label counts as an empty mask.
    std::size_t at = text.find(label);
    return at == std::string::npos
               ? 0
               : std::strtoull(text.c_str() + at + std::strlen(label), nullptr, 16);
}

}  // namespace

ssize_t host_proc_read(PID pid, const char* file, char* buf, std::size_t size) {
    int fd = open_file(pid, file, O_RDONLY);
    if (fd < 0) return -1;
    // One read only and no terminator: the caller must go by the returned count, which may be less
    // than `size`.
    ssize_t n = read(fd, buf, size);
    close(fd);
    return n;
}

bool host_proc_text(PID pid, const char* file, std::string* text) {
    text->clear();
    int fd = open_file(pid, file, O_RDONLY);
    if (fd < 0) return false;
    char buf[4096];
    // Files in /proc don't report their real size, so this reads until nothing more comes. A
    // failing read ends the loop too and keeps what was gathered.
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) {
        text->append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    return true;
}

bool host_proc_link(PID pid, const char* file, ProcLinkText& link, std::string_view* out) {
    ProcPath path;
    proc_path(pid, file, path);
    ssize_t n = readlinkat(proc_dir_fd(), path, link, sizeof link);
    // readlinkat cuts a long text silently and adds no NUL. A completely filled buffer may
    // therefore be a cut path and is refused: 4095 bytes is the longest accepted.
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof link)) {
        if (n > 0) errno = ENAMETOOLONG;
        return false;
    }
    *out = std::string_view(link, static_cast<std::size_t>(n));
    return true;
}

bool host_proc_link(PID pid, const char* file, std::string* out) {
    ProcLinkText link;
    std::string_view text;
    if (!host_proc_link(pid, file, link, &text)) return false;
    // Copied because the view points into `link`, which ends with this call.
    out->assign(text);
    return true;
}

std::string host_proc_cmdline(PID pid) {
    char text[kCmdlineRead];
    ssize_t n = host_proc_read(pid, "cmdline", text, sizeof text);
    return n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
}

bool host_proc_is_zombie(const ProcStat& f) { return f.state == 'Z' && f.threads <= 1; }

bool host_proc_start_time(PID pid, unsigned long long* startTime) {
    ProcStatText text;
    ProcStat f;
    if (!proc_read_stat(pid, text, &f) || host_proc_is_zombie(f)) return false;
    *startTime = f.startTime;
    return true;
}

bool host_proc_signal_pending(PID pid, int signal) {
    std::string text;
    if (!host_proc_text(pid, "status", &text)) return false;
    // Signal 1 is bit 0, so signal 15 tests 0x4000; `signal` must lie between 1 and 64. SigPnd
    // covers the main thread, ShdPnd the whole process.
    unsigned long long bit = 1ULL << (signal - 1);
    return ((status_mask(text, "\nSigPnd:") | status_mask(text, "\nShdPnd:")) & bit) != 0;
}

bool host_proc_children(PID pid, PID task, std::vector<PID>* out) {
    char file[48];
    std::snprintf(file, sizeof file, "task/%u/children", task);
    std::string text;
    if (!host_proc_text(pid, file, &text)) return false;
    const char* at = text.c_str();
    for (char* end = nullptr;; at = end) {
        unsigned long child = std::strtoul(at, &end, 10);
        // No digits left: "12 34 " yields 12 and 34, then stops at the trailing blank. Entries
        // already in `out` stay.
        if (end == at) break;
        out->push_back(static_cast<PID>(child));
    }
    return true;
}

DIR* host_proc_open_numbers(PID pid) {
    // A directory of its own: the kept /proc's reading position stays untouched.
    int fd = pid == 0 ? openat(proc_dir_fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                      : open_file(pid, "task", O_RDONLY | O_DIRECTORY);
    DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
    // fdopendir owns the descriptor only when it succeeds, and closedir then closes it; after a
    // failure it must be closed here.
    if (dir == nullptr && fd >= 0) close(fd);
    return dir;
}

PID host_proc_number(const char* name) {
    // Turns away "self" and ".", and also the signs and leading blanks that strtoul would accept.
    // The check of `end` below rejects names such as "12a".
    if (*name < '1' || *name > '9') return 0;
    char* end = nullptr;
    unsigned long v = std::strtoul(name, &end, 10);
    return *end == '\0' && v <= 0x7FFFFFFFUL ? static_cast<PID>(v) : 0;
}
