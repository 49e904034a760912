// Taking PATH.lock: no symlink, FIFO, device or another user's file is opened
// as the lock; the lock taken is the file that stays at the path; a holder
// that never lets go is named when the wait ends.
#include "platform/sim/store_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

// Long enough for a thousand callers in a row; TASKHERD_LOCK_WAIT_MS sets another.
constexpr long kDefaultWaitMs = 60000;

long wait_bound_ms() {
    const char* text = std::getenv("TASKHERD_LOCK_WAIT_MS");
    if (text == nullptr || *text == '\0') return kDefaultWaitMs;
    char* end = nullptr;
    long ms = std::strtol(text, &end, 10);
    return *end == '\0' && ms > 0 ? ms : kDefaultWaitMs;
}

std::string os_error() { return std::strerror(errno); }

// Read access to the lock only for those who may write: a lock can be held
// by anyone who can open the file.
mode_t lock_mode(mode_t file) {
    mode_t writable = file & 0222;
    return writable | (file & (writable << 1));
}

// Opens or creates the lock; a new one gets the system file's owner, group and
// write permission, so whoever may write the file may lock it.
int open_lock(const std::string& lockPath, const struct stat& file, std::string* fault) {
    constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    mode_t mode = lock_mode(file.st_mode);
    // Removed between the two opens: created again, a bounded number of times.
    int fd = -1;
    bool created = false;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        fd = open(lockPath.c_str(), kFlags | O_CREAT | O_EXCL, mode);
        created = fd >= 0;
        if (created || errno != EEXIST) break;
        fd = open(lockPath.c_str(), kFlags);
        if (fd < 0 && errno != ENOENT) break;
    }
    if (fd < 0) {
        *fault = errno == ELOOP ? "the lock file is a symbolic link" : os_error();
        return -1;
    }
    if (created) {
        if (geteuid() == 0 && fchown(fd, file.st_uid, file.st_gid) != 0) {
            // Kept by root alone: still a lock, only the owner cannot take it.
        }
        if (fchmod(fd, mode) != 0) {
            // The creation mode under the umask stays.
        }
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        *fault = os_error();
    } else if (!S_ISREG(st.st_mode)) {
        *fault = "the lock file is not a regular file";
    } else if (st.st_nlink > 1) {  // 0: removed meanwhile, seen once it is locked
        *fault = "the lock file has more than one hard link";
    } else if (st.st_uid != file.st_uid && st.st_uid != geteuid()) {
        *fault = "the lock file belongs to another user";
    } else {
        return fd;
    }
    close(fd);
    return -1;
}

void on_alarm(int) {}

// Lets a blocking lock call return with EINTR once the bound has passed.
class Deadline {
public:
    explicit Deadline(long ms) {
        struct sigaction sa {};
        sa.sa_handler = on_alarm;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGALRM, &sa, &old_);
        itimerval t{};
        t.it_value.tv_sec = ms / 1000;
        t.it_value.tv_usec = ms % 1000 * 1000;
        setitimer(ITIMER_REAL, &t, nullptr);
    }
    ~Deadline() {
        itimerval off{};
        setitimer(ITIMER_REAL, &off, nullptr);
        sigaction(SIGALRM, &old_, nullptr);
    }
    bool passed() const {
        itimerval left{};
        getitimer(ITIMER_REAL, &left);
        return left.it_value.tv_sec == 0 && left.it_value.tv_usec == 0;
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    struct sigaction old_ {};
};

std::string command_of(const std::string& pid) {
    std::string name;
    std::ifstream in("/proc/" + pid + "/comm");
    std::getline(in, name);
    return name;
}

// The other processes that have the lock file open: an OFD lock and flock do
// not tell their holder, the open descriptors do.
std::string holders(const struct stat& lock) {
    std::string out;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return out;
    std::string self = std::to_string(getpid());
    while (dirent* p = readdir(proc)) {
        std::string pid = p->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos || pid == self) continue;
        std::string fdDir = "/proc/" + pid + "/fd";
        DIR* fds = opendir(fdDir.c_str());
        if (fds == nullptr) continue;
        bool holds = false;
        while (dirent* f = readdir(fds)) {
            struct stat st;
            if (f->d_name[0] != '.' && stat((fdDir + "/" + f->d_name).c_str(), &st) == 0 &&
                st.st_dev == lock.st_dev && st.st_ino == lock.st_ino)
                holds = true;
        }
        closedir(fds);
        if (holds) out += (out.empty() ? "" : ", ") + pid + " (" + command_of(pid) + ")";
    }
    closedir(proc);
    return out;
}

// Waits for the OFD write lock, or for flock, within the bound.
bool wait_for_lock(int fd, bool ofd, std::string* fault) {
    long ms = wait_bound_ms();
    Deadline deadline(ms);
    struct flock want {};
    want.l_type = F_WRLCK;
    want.l_whence = SEEK_SET;
    for (;;) {
        int rc = ofd ? fcntl(fd, F_OFD_SETLKW, &want) : flock(fd, LOCK_EX);
        if (rc == 0) return true;
        if (errno != EINTR) break;
        if (deadline.passed()) {
            struct stat st;
            std::string who = fstat(fd, &st) == 0 ? holders(st) : std::string();
            *fault = "held for more than " + std::to_string(ms) + " ms" +
                     (who.empty() ? std::string() : " by process " + who);
            return false;
        }
    }
    *fault = os_error();
    return false;
}

// Whether `fd` is still the file at `path` (not removed or replaced).
bool lock_file_current(int fd, const std::string& path) {
    struct stat held, now;
    return fstat(fd, &held) == 0 && lstat(path.c_str(), &now) == 0 && held.st_dev == now.st_dev &&
           held.st_ino == now.st_ino;
}

}  // namespace

int lock_file_take(const std::string& lockPath, const struct stat& file, std::string* fault) {
    for (;;) {
        int fd = open_lock(lockPath, file, fault);
        if (fd < 0) break;
        if (!wait_for_lock(fd, true, fault) || !wait_for_lock(fd, false, fault)) {
            close(fd);
            break;
        }
        // Removed or replaced while this process waited: the lock it holds
        // then excludes nobody, so it takes the one at the path.
        if (lock_file_current(fd, lockPath)) return fd;
        close(fd);
    }
    *fault = "cannot lock: " + *fault;
    return -1;
}

bool run_lock_take(const std::string& path, int* fd, std::string* fault) {
    // Only a regular file: a device is not even opened for writing (the
    // read that follows refuses it).
    struct stat st;
    *fd = -1;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    for (;;) {
        *fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        // A caller that may not write the file has nothing to decide on.
        if (*fd < 0) return errno == EACCES || errno == EROFS || errno == EPERM;
        if (!wait_for_lock(*fd, true, fault)) break;
        // A writer renamed its new version over the one this process waited for.
        if (lock_file_current(*fd, path)) return true;
        close(*fd);
    }
    close(*fd);
    *fd = -1;
    *fault = "cannot lock: " + *fault;
    return false;
}

bool run_lock_new_version(int fd) {
    struct flock want {};
    want.l_type = F_WRLCK;
    want.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &want) == 0;
}
