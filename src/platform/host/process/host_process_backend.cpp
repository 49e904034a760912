// The process half of the host backend: its entries of the table, the tool's
// own identity from the real process, the clock and the system values.
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/common/argument_string.h"
#include "platform/host/host_environment.h"
#include "platform/host/host_parts.h"
#include "platform/host/process/host_process.h"

namespace {

constexpr ULONG kBootDriveC = 3;

struct HostSelf {
    std::string exePath;
    std::string command;  // program name, NUL, argument string, NUL
    PIB pib{};
    TIB tib{};
};

HostSelf self;

std::string read_self_path() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
    return n > 0 && n < static_cast<ssize_t>(sizeof buf)
               ? std::string(buf, static_cast<std::size_t>(n))
               : std::string();
}

// A copy started by DosStartSession is a PM process, so it never starts one
// again; so is the tool in a desktop session, which the environment names.
// Told without connecting: a command that needs no desktop never reaches one,
// and one that does has attached before it acts.
ULONG own_type() {
    if (std::getenv(kHostPmCopyVariable) != nullptr) return PT_PM;
    bool session = host_env_set("DISPLAY") || host_env_set("WAYLAND_DISPLAY") ||
                   host_env_set("TASKHERD_DESKTOP");
    return session ? PT_PM : PT_WINDOWABLEVIO;
}

// The parent process stands for the tool's session only while it is of that
// session and is not the init of the pid namespace: a tool whose shell has
// exited was adopted by pid 1 or a subreaper, which the own session never
// means. 0 when there is none.
ULONG session_parent() {
    pid_t parent = getppid();
    if (parent <= 1 || getsid(parent) != getsid(0)) return 0;
    return static_cast<ULONG>(parent);
}

int host_start(int argc, char** argv) {
    self.exePath = read_self_path();
    self.command = argc > 0 ? argv[0] : self.exePath;
    self.command += '\0';
    self.command += join_arguments(argc, argv);
    self.command += '\0';
    self.pib = PIB{static_cast<ULONG>(getpid()),
                   session_parent(),
                   kHostSelfModule,
                   self.command.data(),
                   nullptr,
                   0,
                   own_type()};
    self.tib = TIB{1, 1};
    return 0;
}

APIRET host_get_info_blocks(PTIB* pptib, PPIB* pppib) {
    if (pptib != nullptr) *pptib = &self.tib;
    if (pppib != nullptr) *pppib = &self.pib;
    return NO_ERROR;
}

APIRET host_sleep(ULONG msec) {
    timespec left{static_cast<time_t>(msec / 1000), static_cast<long>(msec % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    return NO_ERROR;
}

APIRET host_get_date_time(PDATETIME pdt) {
    if (pdt == nullptr) return ERROR_INVALID_PARAMETER;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    if (localtime_r(&now.tv_sec, &local) == nullptr) return ERROR_INVALID_FUNCTION;
    *pdt = DATETIME{};
    pdt->hours = static_cast<UCHAR>(local.tm_hour);
    pdt->minutes = static_cast<UCHAR>(local.tm_min);
    pdt->seconds = static_cast<UCHAR>(local.tm_sec);
    pdt->hundredths = static_cast<UCHAR>(now.tv_nsec / 10000000L);
    pdt->day = static_cast<UCHAR>(local.tm_mday);
    pdt->month = static_cast<UCHAR>(local.tm_mon + 1);
    pdt->year = static_cast<USHORT>(local.tm_year + 1900);
    // Minutes west of UTC, as OS/2 counts them.
    pdt->timezone = static_cast<SHORT>(-local.tm_gmtoff / 60);
    pdt->weekday = static_cast<UCHAR>(local.tm_wday);
    return NO_ERROR;
}

APIRET host_query_sys_info(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf) {
    if (iStart != QSV_BOOT_DRIVE || iLast != QSV_BOOT_DRIVE || pBuf == nullptr)
        return ERROR_INVALID_PARAMETER;
    if (cbBuf < sizeof(ULONG)) return ERROR_BUFFER_OVERFLOW;
    *static_cast<ULONG*>(pBuf) = kBootDriveC;
    return NO_ERROR;
}

}  // namespace

APIRET host_errno_code(int error) {
    switch (error) {
        case ESRCH: return ERROR_INVALID_PROCID;
        case EPERM:
        case EACCES: return ERROR_ACCESS_DENIED;
        case ENOENT: return ERROR_FILE_NOT_FOUND;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        case EINVAL: return ERROR_INVALID_PARAMETER;
        default: return ERROR_INVALID_FUNCTION;
    }
}

const std::string& host_self_path() { return self.exePath; }

void host_process_fill(PlatformBackend& b) {
    b.start = host_start;
    b.getInfoBlocks = host_get_info_blocks;
    b.sleep = host_sleep;
    b.getDateTime = host_get_date_time;
    b.querySysInfo = host_query_sys_info;
    b.queryModuleName = host_query_module_name;
    b.queryModuleAlias = host_query_module_alias;
    b.queryModuleHandle = host_query_module_handle;
    b.queryProcAddr = host_query_proc_addr;
    b.loadModule = host_load_module;
    b.freeModule = host_free_module;
    b.killProcess = host_kill_process;
    b.open = host_open;
    b.read = host_read;
    b.setFilePtr = host_set_file_ptr;
    b.close = host_close;
    b.devIOCtl = host_dev_ioctl;
    b.systemMessage = host_system_message;
    b.startSession = host_start_session;
    b.createQueue = host_create_queue;
    b.readQueue = host_read_queue;
    b.closeQueue = host_close_queue;
}
