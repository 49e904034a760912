// The simulated-system backend: its table, starting it on the system file,
// the tool's own identity, and finishing.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/common/argument_string.h"
#include "platform/sim/module_registry.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_testing.h"

namespace {

// sim_get_info_blocks hands out pointers into this object, so it has to stay in one place for the
// life of the process.
SimSelf self;

// A PM copy started by DosStartSession: "pid,ppid" in our variable.
bool copy_identity(const char* text, PID* pid, PID* ppid) {
    unsigned long a = 0, b = 0;
    int used = 0;
    // %n is not counted in the result of sscanf, so two numbers give 2, and used holds the
    // characters read. "70,18" sets it to 5, where the text ends; "70,18x" is refused by the
    // character left there. The outputs are written only once all checks have passed.
    if (std::sscanf(text, "%lu,%lu%n", &a, &b, &used) != 2 || text[used] != '\0' || a > 0xFFFF ||
        b > 0xFFFF)
        return false;
    *pid = static_cast<PID>(a);
    *ppid = static_cast<PID>(b);
    return true;
}

// A path that DosQueryModuleName's 260 bytes cannot hold is named by the link
// itself, which a copy started from it resolves to the same binary.
std::string running_binary() {
    constexpr std::size_t kModuleNameBytes = 260;
    char buf[4096];
    // readlink adds no terminator, so the string below is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    std::string path(buf, static_cast<std::size_t>(n));
    // The comparison is strict to leave a byte for the terminating NUL: 259 characters still fit,
    // 260 do not.
    return path.size() < kModuleNameBytes ? path : "/proc/self/exe";
}

// Needs the store to be open, as the file's "self" section gives the first values. The environment
// variable, when set, replaces both pids and makes the type PM.
bool set_identity(int argc, char** argv) {
    const Json& s = model_section(store_model(), "self");
    self.pid = static_cast<PID>(json_field(s, "pid", 64));
    self.ppid = static_cast<PID>(json_field(s, "ppid", 18));
    self.type = static_cast<ULONG>(json_field(s, "type", PT_WINDOWABLEVIO));
    if (const char* copy = std::getenv(kSelfVariable)) {
        if (!copy_identity(copy, &self.pid, &self.ppid)) {
            std::fprintf(stderr, "taskherd: %s: expected \"pid,ppid\"\n", kSelfVariable);
            return false;
        }
        self.type = PT_PM;
    }
    self.exePath = running_binary();
    // Laid out as program name, NUL, arguments, NUL. It must be complete before the PIB is filled,
    // because data() is stored there and a later append could move the buffer.
    self.command = argc > 0 ? argv[0] : self.exePath;
    self.command += '\0';
    self.command += join_arguments(argc, argv);
    self.command += '\0';
    self.pib = PIB{self.pid, self.ppid, kSelfModule, self.command.data(), nullptr, 0, self.type};
    self.tib = TIB{1, 1};
    return true;
}

// Returns 0 when the backend is ready and 1 after printing the reason. The identity comes last
// because it is read from the opened store.
int sim_start(int argc, char** argv) {
    const char* path = std::getenv("TASKHERD_SYSTEM");
    if (path == nullptr || *path == '\0') {
        std::fputs("taskherd: TASKHERD_SYSTEM: expected the path of a system file\n", stderr);
        return 1;
    }
    std::string fault;
    if (!store_open(path, &fault)) {
        std::fprintf(stderr, "taskherd: %s: %s\n", path, fault.c_str());
        return 1;
    }
    return set_identity(argc, argv) ? 0 : 1;
}

void sim_finish() {
    // With no store path there is nothing to close or write.
    if (store_path().empty()) return;
    // Comes before the flush so that the queues it closes are part of what is written.
    sim_sessions_finish();
    store_flush();
}

APIRET sim_get_info_blocks(PTIB* pptib, PPIB* pppib) {
    if (pptib != nullptr) *pptib = &self.tib;
    if (pppib != nullptr) *pppib = &self.pib;
    return NO_ERROR;
}

}  // namespace

SimSelf& sim_self() { return self; }

// Takes the pid from self, so an event made before set_identity would carry 0 in "by".
Json sim_event(const char* call) {
    Json e = Json::object();
    e["call"] = call;
    e["by"] = self.pid;
    return e;
}

// Events take the same path as other changes, as an operation given to store_change, and so can be
// applied again with them.
void sim_record(Json event) { store_change(OpEvent{std::move(event)}); }

void sim_reset() {
    sim_sessions_reset();
    sim_files_reset();
    sim_modules_reset();
    sim_windows_reset();
    module_registry_reset();
    store_reset();
    // Assigned in place: block pointers handed out earlier still point at self, but now read the
    // cleared values.
    self = SimSelf{};
}

// Designated initializers must follow the order in which PlatformBackend declares its fields; C++
// does not accept another order.
const PlatformBackend sim_backend = {
    .name = "sim",
    .start = sim_start,
    .finish = sim_finish,
    .getInfoBlocks = sim_get_info_blocks,
    .sleep = sim_sleep,
    .getDateTime = sim_get_date_time,
    .querySysInfo = sim_query_sys_info,
    .queryModuleName = sim_query_module_name,
    .queryModuleHandle = sim_query_module_handle,
    .queryProcAddr = sim_query_proc_addr,
    .loadModule = sim_load_module,
    .freeModule = sim_free_module,
    .killProcess = sim_kill_process,
    .open = sim_open,
    .read = sim_read,
    .setFilePtr = sim_set_file_ptr,
    .close = sim_close,
    .devIOCtl = sim_dev_ioctl,
    .systemMessage = sim_system_message,
    .startSession = sim_start_session,
    .createQueue = sim_create_queue,
    .readQueue = sim_read_queue,
    .closeQueue = sim_close_queue,
    .winInitialize = sim_win_initialize,
    .winTerminate = sim_win_terminate,
    .winCreateMsgQueue = sim_win_create_msg_queue,
    .winDestroyMsgQueue = sim_win_destroy_msg_queue,
    .winQuerySwitchList = sim_win_query_switch_list,
    .winQueryWindowApp = sim_win_query_window_app,
    .winQueryWindowState = sim_win_query_window_state,
    .winSetWindowState = sim_win_set_window_state,
    .winGetLastError = sim_win_get_last_error,
    .winWindowFromID = sim_win_window_from_id,
    .winQueryWindowPos = sim_win_query_window_pos,
    .winSetWindowPos = sim_win_set_window_pos,
    .winPostMsg = sim_win_post_msg,
    .winFocusChange = sim_win_focus_change,
    .winChangeSwitchEntry = sim_win_change_switch_entry,
    .winQuerySysValue = sim_win_query_sys_value,
};
