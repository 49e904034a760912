// The process-status service on /proc and the module calls: the handle of
// DOSCALLS, its two status entry points, and the module handle of each
// process's executable, resolved again whenever its name is asked for.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "platform/common/status_records.h"
#include "platform/host/host_process.h"
#include "platform/host/host_process_scan.h"

namespace {

constexpr USHORT kMostThreadRecords = 0xFFFF;

// What a process module handle was made for: the process (a reused pid has
// another start time) and the executable it ran then.
struct ModuleOwner {
    PID pid;
    unsigned long long startTime;
    std::string exe;
    auto key() const { return std::tie(pid, startTime, exe); }
    bool operator<(const ModuleOwner& o) const { return key() < o.key(); }
};

// Process records hold 16 bits of handle: 1 to 0xFFFF; position = handle - 1.
// The same process keeps its handle across snapshots.
std::vector<ModuleOwner> owners;
std::map<ModuleOwner, USHORT> handleOf;

USHORT module_handle(const HostProcess& p) {
    if (p.exe.empty()) return 0;
    ModuleOwner owner{p.pid, p.startTime, p.exe};
    auto it = handleOf.find(owner);
    if (it != handleOf.end()) return it->second;
    if (owners.size() >= 0xFFFF) return 0;
    owners.push_back(owner);
    auto h = static_cast<USHORT>(owners.size());
    handleOf.emplace(std::move(owner), h);
    return h;
}

USHORT thread_records(const HostProcess& p) {
    return static_cast<USHORT>(std::min<ULONG>(p.threads, kMostThreadRecords));
}

std::uint64_t status_size(const std::vector<HostProcess>& processes) {
    std::uint64_t size = kStatusFrameSize;
    for (const HostProcess& p : processes) size += status_process_size(thread_records(p));
    return size;
}

// Process ids are written whole: Linux pids exceed OS/2's 16 bits.
void write_status(const std::vector<HostProcess>& processes, BYTE* buf) {
    BYTE* at = status_begin(buf);
    for (const HostProcess& p : processes) {
        at = status_put_process(at, {p.pid, p.ppid, p.type, module_handle(p), thread_records(p)});
    }
    status_end(at);
}

// A reading of /proc that did not fit, kept for the caller's retry with a
// larger buffer: a buffer grown step by step then costs one reading of /proc,
// not one per step. It serves retries only while it is fresh.
struct UnfitScan {
    std::vector<HostProcess> processes;
    std::chrono::steady_clock::time_point takenAt;
    ULONG cbBuf = 0;
};

constexpr auto kRetryWindow = std::chrono::milliseconds(100);
UnfitScan unfit;

std::vector<HostProcess> scan_for(ULONG cbBuf, std::chrono::steady_clock::time_point* takenAt) {
    auto now = std::chrono::steady_clock::now();
    bool retry =
        !unfit.processes.empty() && cbBuf > unfit.cbBuf && now - unfit.takenAt < kRetryWindow;
    UnfitScan kept = std::move(unfit);
    unfit = UnfitScan{};
    if (!retry) {
        *takenAt = now;
        return host_scan_processes();
    }
    *takenAt = kept.takenAt;
    return std::move(kept.processes);
}

APIRET status_into(PVOID buf, ULONG cbBuf) {
    if (buf == nullptr) return ERROR_INVALID_PARAMETER;
    std::chrono::steady_clock::time_point takenAt;
    std::vector<HostProcess> processes = scan_for(cbBuf, &takenAt);
    if (processes.empty()) return ERROR_INVALID_FUNCTION;
    if (status_size(processes) > cbBuf) {
        unfit = UnfitScan{std::move(processes), takenAt, cbBuf};
        return ERROR_BUFFER_OVERFLOW;
    }
    write_status(processes, static_cast<BYTE*>(buf));
    return NO_ERROR;
}

APIRET query_sys_state(ULONG, ULONG, PID, TID, PVOID pDataBuf, ULONG cbBuf) {
    return status_into(pDataBuf, cbBuf);
}

USHORT qprocstatus16(PVOID pBuf, USHORT cbBuf) {
    return static_cast<USHORT>(status_into(pBuf, cbBuf));
}

// The executable of a process module handle, upper-cased as OS/2 reports
// module names; false once that process has ended or runs something else.
bool process_module_name(HMODULE hmod, std::string* name) {
    if (hmod == 0 || hmod > owners.size()) return false;
    const ModuleOwner& owner = owners[hmod - 1];
    unsigned long long startTime = 0;
    if (!host_process_exe(owner.pid, name) || *name != owner.exe) return false;
    if (!host_process_start_time(owner.pid, &startTime) || startTime != owner.startTime)
        return false;
    for (char& c : *name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return true;
}

bool module_name(HMODULE hmod, std::string* name) {
    if (hmod == kHostSelfModule) {
        *name = host_self_path();
        return !name->empty();
    }
    if (hmod == kHostDosCallsModule) {
        *name = "DOSCALLS";
        return true;
    }
    return process_module_name(hmod, name);
}

}  // namespace

APIRET host_query_module_name(HMODULE hmod, ULONG cbName, PCHAR pch) {
    std::string name;
    if (!module_name(hmod, &name)) return ERROR_INVALID_HANDLE;
    if (pch == nullptr) return ERROR_INVALID_PARAMETER;
    if (name.size() >= cbName) return ERROR_BAD_LENGTH;
    std::memcpy(pch, name.c_str(), name.size() + 1);
    return NO_ERROR;
}

APIRET host_query_module_handle(PCSZ pszModname, PHMODULE phmod) {
    if (pszModname == nullptr || phmod == nullptr) return ERROR_INVALID_PARAMETER;
    if (!ascii_iequal(pszModname, "DOSCALLS")) return ERROR_MOD_NOT_FOUND;
    *phmod = kHostDosCallsModule;
    return NO_ERROR;
}

APIRET host_query_proc_addr(HMODULE hmod, ULONG ordinal, PCSZ, PFN* ppfn) {
    if (ppfn == nullptr) return ERROR_INVALID_PARAMETER;
    if (hmod != kHostDosCallsModule) {
        std::string name;
        return module_name(hmod, &name) ? ERROR_INVALID_ORDINAL : ERROR_INVALID_HANDLE;
    }
    if (ordinal == ORD_DOSQUERYSYSSTATE) {
        *ppfn = reinterpret_cast<PFN>(&query_sys_state);
        return NO_ERROR;
    }
    if (ordinal == ORD_DOSQPROCSTATUS16) {
        *ppfn = reinterpret_cast<PFN>(&qprocstatus16);
        return NO_ERROR;
    }
    return ERROR_INVALID_ORDINAL;
}

// The host has no loadable system modules: it is not eComStation.
APIRET host_load_module(PSZ pszObject, ULONG cbObject, PCSZ pszModname, PHMODULE phmod) {
    if (pszModname == nullptr || phmod == nullptr) return ERROR_INVALID_PARAMETER;
    if (pszObject != nullptr && cbObject > 0) {
        std::size_t n = std::min<std::size_t>(std::strlen(pszModname), cbObject - 1);
        std::memcpy(pszObject, pszModname, n);
        pszObject[n] = '\0';
    }
    return ERROR_FILE_NOT_FOUND;
}

APIRET host_free_module(HMODULE) { return ERROR_INVALID_HANDLE; }
