// Helpers of the host process tests.
#include "process_children.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/backend.h"

// Supplies what the host process tests share: the suite setup starts and installs the backend,
// Child spawns processes for the tests to act on, and the free functions read process facts by
// separate routes, through the DOSCALLS entry points or through /proc and pgrep, so that a test
// can compare the two. A Child carries its pid and whether wait_for_signal has collected its
// status; after that the system may give the number to another process, so the destructor leaves
// it alone.
extern char** environ;

void HostProcessTest::SetUpTestSuite() {
    static char name[] = "taskherd";
    static char* argv[] = {name, nullptr};
    ASSERT_EQ(host_backend.start(1, argv), 0);
    platform_set_backend(&host_backend);
}

void HostProcessTest::TearDownTestSuite() { platform_set_backend(nullptr); }

Child::Child(const std::vector<std::string>& argv, const Options& options) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A spawned process inherits the signal mask of the calling thread, and one kill test blocks
    // SIGTERM in its own. The mask is therefore always set, empty or holding just SIGTERM.
    short flags = POSIX_SPAWN_SETSIGMASK;
    sigset_t mask;
    sigemptyset(&mask);
    if (options.blockTerm) sigaddset(&mask, SIGTERM);
    posix_spawnattr_setsigmask(&attr, &mask);
    if (options.newSession) flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attr, flags);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.stdinFd >= 0) posix_spawn_file_actions_adddup2(&actions, options.stdinFd, 0);
    int rc = posix_spawnp(&pid_, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        // The destructor and the waits skip a pid that is not positive. Passed to kill(), -1 would
        // address every process we may signal.
        pid_ = -1;
        ADD_FAILURE() << "cannot start " << argv[0];
    }
}

Child::~Child() {
    if (pid_ <= 0 || reaped_) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

int Child::wait_for_signal(std::chrono::milliseconds deadline) {
    if (pid_ <= 0 || reaped_) return -1;
    int status = 0;
    bool ended = eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, deadline);
    if (!ended) return -1;
    reaped_ = true;
    // The exit code is dropped: exits with 0 and with 3 both give 0 here.
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

bool Child::running() {
    if (pid_ <= 0 || reaped_) return false;
    return waitpid(pid_, nullptr, WNOHANG) == 0;
}

std::vector<Record> take_snapshot(ULONG pid) {
    HMODULE doscalls = 0;
    PFN pfn = nullptr;
    EXPECT_EQ(DosQueryModuleHandle("doscalls", &doscalls), NO_ERROR);
    EXPECT_EQ(DosQueryProcAddr(doscalls, ORD_DOSQUERYSYSSTATE, nullptr, &pfn), NO_ERROR);
    auto service = reinterpret_cast<PFN_DOSQUERYSYSSTATE>(pfn);
    std::vector<BYTE> buf(4096);
    APIRET rc;
    while ((rc = service(QS_PROCESS, 0, pid, 0, buf.data(), static_cast<ULONG>(buf.size()))) ==
           ERROR_BUFFER_OVERFLOW) {
        buf.resize(buf.size() * 2);
    }
    EXPECT_EQ(rc, NO_ERROR);
    std::vector<Record> out;
    QSPTRREC head;
    std::memcpy(&head, buf.data(), sizeof head);
    const BYTE* at = reinterpret_cast<const BYTE*>(head.pProcRec);
    for (;;) {
        QSPREC r;
        std::memcpy(&r, at, sizeof r);
        if (r.RecType == QS_RECTYPE_END) break;
        EXPECT_EQ(reinterpret_cast<const BYTE*>(r.pThrdRec), at + sizeof r);
        out.push_back({r.pid, r.ppid, r.type, r.hMte, r.cTCB});
        // The thread records lie between one process record and the next, so a process with 2
        // threads moves the cursor by one QSPREC and two QSTREC.
        at += sizeof r + r.cTCB * sizeof(QSTREC);
    }
    return out;
}

APIRET module_name(HMODULE h, std::string* name) {
    char buf[4096] = {};
    APIRET rc = DosQueryModuleName(h, sizeof buf, buf);
    *name = rc == NO_ERROR ? buf : "";
    return rc;
}

namespace {

// The fields of /proc/PID/stat after the command name; empty when it is gone.
std::string stat_fields(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name stands in parentheses and may hold spaces and parentheses itself, so the
    // last one counts: "12 (a) b) S 1" leaves " S 1".
    std::size_t close = text.rfind(')');
    return close == std::string::npos ? std::string() : text.substr(close + 1);
}

}  // namespace

long proc_ppid(pid_t pid) {
    std::istringstream fields(stat_fields(pid));
    char state = 0;
    // With no text the read of the state fails first, the stream then skips the number, and -1
    // stays.
    long ppid = -1;
    fields >> state >> ppid;
    return ppid;
}

char proc_state(pid_t pid) {
    std::istringstream fields(stat_fields(pid));
    char state = 0;
    fields >> state;
    return state;
}

std::string proc_exe(pid_t pid) {
    char buf[4096];
    std::string path = "/proc/" + std::to_string(pid) + "/exe";
    ssize_t n = readlink(path.c_str(), buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::set<pid_t> pgrep_exact(const std::string& name) {
    std::set<pid_t> out;
    std::string command = "pgrep -x '" + name + "'";
    std::FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return out;
    int pid = 0;
    while (std::fscanf(p, "%d", &pid) == 1) out.insert(pid);
    pclose(p);
    return out;
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
    auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        // Asked before the clock is read, so a deadline of zero still gets one look, and the last
        // sleep is followed by another.
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
