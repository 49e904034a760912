// The process-status service on /proc and the module calls: the handle of
// DOSCALLS, its two status entry points, and the module handle of each
// process's executable, resolved again whenever its name is asked for.
#include <algorithm>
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
    HostProcess process;
    bool scriptKnown = false;  // `script` has been looked for
    std::string script;        // the script it runs, empty for none
};

using OwnerKey = std::tuple<PID, unsigned long long, std::string>;

OwnerKey key_of(const HostProcess& p) { return {p.pid, p.startTime, p.exe}; }

// Process records hold 16 bits of handle: 1 to 0xFFFF; position = handle - 1.
// The same process keeps its handle across snapshots.
std::vector<ModuleOwner> owners;
std::map<OwnerKey, USHORT> handleOf;

// The start time of each process of the latest reading, so that a kill never
// reaches a process that took a listed pid over since.
std::map<PID, unsigned long long> lastReading;

USHORT module_handle(const HostProcess& p) {
    if (p.exe.empty()) return 0;
    auto it = handleOf.find(key_of(p));
    if (it != handleOf.end()) return it->second;
    if (owners.size() >= 0xFFFF) return 0;
    owners.push_back(ModuleOwner{p, false, {}});
    auto h = static_cast<USHORT>(owners.size());
    handleOf.emplace(key_of(p), h);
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
    lastReading.clear();
    BYTE* at = status_begin(buf);
    for (const HostProcess& p : processes) {
        at = status_put_process(at, {p.pid, p.ppid, p.type, module_handle(p), thread_records(p)});
        lastReading.emplace(p.pid, p.startTime);
    }
    status_end(at);
}

// A reading of /proc that did not fit, with the size it needs, kept for the
// caller's retry with a larger buffer: a buffer grown step by step then costs
// one reading of /proc in all. Only the call right after it may use it.
struct UnfitReading {
    std::vector<HostProcess> processes;
    std::uint64_t size = 0;
    ULONG cbBuf = 0;
};

UnfitReading unfit;

APIRET status_into(PVOID buf, ULONG cbBuf) {
    if (buf == nullptr) return ERROR_INVALID_PARAMETER;
    UnfitReading reading = std::move(unfit);
    unfit = UnfitReading{};
    if (reading.processes.empty() || cbBuf <= reading.cbBuf) {
        reading.processes = host_scan_processes();
        reading.size = status_size(reading.processes);
    }
    if (reading.processes.empty()) return ERROR_INVALID_FUNCTION;
    if (reading.size > cbBuf) {
        reading.cbBuf = cbBuf;
        unfit = std::move(reading);
        return ERROR_BUFFER_OVERFLOW;
    }
    write_status(reading.processes, static_cast<BYTE*>(buf));
    return NO_ERROR;
}

APIRET query_sys_state(ULONG, ULONG, PID, TID, PVOID pDataBuf, ULONG cbBuf) {
    return status_into(pDataBuf, cbBuf);
}

USHORT qprocstatus16(PVOID pBuf, USHORT cbBuf) {
    return static_cast<USHORT>(status_into(pBuf, cbBuf));
}

// The owner of a process module handle while that process still runs what it
// ran: the exe link reads the same (a zombie has none), or, where the link is
// hidden, the process has its start time still.
ModuleOwner* running_owner(HMODULE hmod) {
    if (hmod == 0 || hmod > owners.size()) return nullptr;
    ModuleOwner& owner = owners[hmod - 1];
    const HostProcess& p = owner.process;
    if (!p.exeLink.empty()) {
        std::string link;
        return host_process_exe_link(p.pid, &link) && link == p.exeLink ? &owner : nullptr;
    }
    unsigned long long startTime = 0;
    return host_process_start_time(p.pid, &startTime) && startTime == p.startTime ? &owner
                                                                                    : nullptr;
}

// Upper-cased, as OS/2 reports module names.
std::string module_spelling(std::string name) {
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return name;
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
    const ModuleOwner* owner = running_owner(hmod);
    if (owner == nullptr) return false;
    *name = module_spelling(owner->process.exe);
    return true;
}

APIRET copy_name(const std::string& name, ULONG cbName, PCHAR pch) {
    if (pch == nullptr) return ERROR_INVALID_PARAMETER;
    if (name.size() >= cbName) return ERROR_BAD_LENGTH;
    std::memcpy(pch, name.c_str(), name.size() + 1);
    return NO_ERROR;
}

}  // namespace

APIRET host_query_module_name(HMODULE hmod, ULONG cbName, PCHAR pch) {
    std::string name;
    if (!module_name(hmod, &name)) return ERROR_INVALID_HANDLE;
    return copy_name(name, cbName, pch);
}

APIRET host_query_module_script(HMODULE hmod, ULONG cbName, PCHAR pch) {
    ModuleOwner* owner = running_owner(hmod);
    if (owner == nullptr) return ERROR_INVALID_HANDLE;
    if (!owner->scriptKnown) {
        owner->scriptKnown = true;
        if (!host_process_script(owner->process, &owner->script)) owner->script.clear();
    }
    if (owner->script.empty()) return ERROR_FILE_NOT_FOUND;
    return copy_name(module_spelling(owner->script), cbName, pch);
}

bool host_listed_process_gone(PID pid) {
    auto it = lastReading.find(pid);
    if (it == lastReading.end()) return false;
    unsigned long long startTime = 0;
    return !host_process_start_time(pid, &startTime) || startTime != it->second;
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
