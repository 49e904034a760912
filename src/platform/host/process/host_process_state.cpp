// The process-status service on /proc and the module calls: the handle of
// DOSCALLS, its two status entry points, and the module handle of each
// process's executable, checked against the running process whenever its
// name or script is asked for.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/common/ascii_name.h"
#include "platform/common/status_records.h"
#include "platform/host/process/host_proc_reader.h"
#include "platform/host/process/host_process.h"
#include "platform/host/process/host_process_scan.h"

namespace {

// The newest reading of /proc. A process's module handle is its place in it
// plus 1 and plus `base` (16 bits, as process records hold them), so a name
// is always asked of the reading that the records came from; a reading that
// did not fit is kept for the caller's retry with a larger buffer, and a
// buffer grown to the size it asks for costs one reading of /proc in all.
struct Reading {
    std::vector<HostProcess> processes;
    std::uint64_t size = 0;
    ULONG unfitSize = 0;  // the buffer it did not fit; 0 once it was written out
    // The handles up to it name the processes asked for alone before the
    // first reading.
    std::size_t base = 0;
    bool taken = false;  // a reading has been taken
};

Reading newest;

// The processes asked for one by one, as each was first seen: a kill checks
// that its target is still the process that was looked at, as it does for
// those of a reading. Those seen before the first reading have handles of
// their own, their place plus 1, so that what one runs is told without
// reading every process.
std::vector<HostProcess> singlesSeen;

// Orders a reading's processes and pids alike, for the searches by pid.
struct PidOrder {
    bool operator()(const HostProcess& p, PID pid) const { return p.pid < pid; }
    bool operator()(PID pid, const HostProcess& p) const { return pid < p.pid; }
};

// Every process that may run an executable has a handle, while handles
// last; what it runs is read when its name is first asked for.
USHORT handle_of(const HostProcess& p, std::size_t place) {
    bool named = (!p.exeKnown || p.exe != 0) && place < 0xFFFF;
    return named ? static_cast<USHORT>(place + 1) : 0;
}

USHORT module_handle(std::size_t index) {
    return handle_of(newest.processes[index], newest.base + index);
}

// The process a module handle names, or null.
HostProcess* module_process(HMODULE hmod) {
    if (hmod == 0) return nullptr;
    if (!newest.taken) return hmod <= singlesSeen.size() ? &singlesSeen[hmod - 1] : nullptr;
    if (hmod <= newest.base) return &singlesSeen[hmod - 1];
    std::size_t index = hmod - 1 - newest.base;
    return index < newest.processes.size() ? &newest.processes[index] : nullptr;
}

std::uint64_t status_size(const std::vector<HostProcess>& processes) {
    std::uint64_t size = kStatusFrameSize;
    for (const HostProcess& p : processes) size += status_process_size(p.threads);
    return size;
}

// Process ids are written whole: Linux pids exceed OS/2's 16 bits.
void write_status(BYTE* buf) {
    BYTE* at = status_begin(buf);
    for (std::size_t i = 0; i < newest.processes.size(); ++i) {
        const HostProcess& p = newest.processes[i];
        at =
            status_put_process(at, {p.pid, p.ppid, p.type, module_handle(i), p.threads, p.session});
    }
    status_end(at);
}

// OS/2's service cannot say how large a buffer it needs; ours leaves the
// size in the one that was too small, for the caller to grow to at once.
void leave_size(PVOID buf, ULONG cbBuf) {
    ULONG left[2] = {QS_SIZE_NEEDED_TAG,
                     static_cast<ULONG>(std::min<std::uint64_t>(newest.size, 0xFFFFFFFFU))};
    if (cbBuf >= sizeof left) std::memcpy(buf, left, sizeof left);
}

APIRET status_into(PVOID buf, ULONG cbBuf) {
    if (buf == nullptr) return ERROR_INVALID_PARAMETER;
    bool retry = newest.unfitSize != 0 && cbBuf > newest.unfitSize;
    if (!retry) {
        newest.processes = host_scan_processes();
        newest.size = status_size(newest.processes);
        if (!newest.taken) newest.base = singlesSeen.size();
        newest.taken = true;
    }
    newest.unfitSize = 0;
    if (newest.processes.empty()) return ERROR_INVALID_FUNCTION;
    if (newest.size > cbBuf) {
        newest.unfitSize = cbBuf;
        leave_size(buf, cbBuf);
        return ERROR_BUFFER_OVERFLOW;
    }
    write_status(static_cast<BYTE*>(buf));
    return NO_ERROR;
}

// The process that the newest reading, or else an earlier ask, saw as `pid`.
const HostProcess* seen_before(PID pid) {
    const std::vector<HostProcess>& all = newest.processes;
    auto it = std::lower_bound(all.begin(), all.end(), pid, PidOrder{});
    if (it != all.end() && it->pid == pid) return &*it;
    for (const HostProcess& p : singlesSeen) {
        if (p.pid == pid) return &p;
    }
    return nullptr;
}

// The handle of a process asked for alone: that of the newest reading where
// the reading lists it, its own where it was seen before the first reading,
// else none.
USHORT single_handle(const HostProcess* seen) {
    const std::vector<HostProcess>& all = newest.processes;
    if (seen >= all.data() && seen < all.data() + all.size())
        return module_handle(static_cast<std::size_t>(seen - all.data()));
    auto place = static_cast<std::size_t>(seen - singlesSeen.data());
    return !newest.taken || place < newest.base ? handle_of(*seen, place) : 0;
}

// The one process `pid` while it runs (not a zombie) and is still the
// process that the newest reading, or an earlier ask, saw under that pid;
// the reading stays as it is.
APIRET one_status_into(PID pid, PVOID buf, ULONG cbBuf) {
    if (buf == nullptr) return ERROR_INVALID_PARAMETER;
    std::vector<StatusProcess> one;
    HostProcess p;
    if (host_read_process(pid, &p)) {
        const HostProcess* seen = seen_before(pid);
        if (seen == nullptr) {
            singlesSeen.push_back(p);
            seen = &singlesSeen.back();
        }
        if (seen->startTime == p.startTime)
            one.push_back({p.pid, p.ppid, p.type, single_handle(seen), p.threads, p.session});
    }
    std::uint64_t size = kStatusFrameSize;
    for (const StatusProcess& q : one) size += status_process_size(q.threads);
    if (size > cbBuf) {
        ULONG left[2] = {QS_SIZE_NEEDED_TAG, static_cast<ULONG>(size)};
        if (cbBuf >= sizeof left) std::memcpy(buf, left, sizeof left);
        return ERROR_BUFFER_OVERFLOW;
    }
    BYTE* at = status_begin(static_cast<BYTE*>(buf));
    for (const StatusProcess& q : one) at = status_put_process(at, q);
    status_end(at);
    return NO_ERROR;
}

// A pid other than 0 asks for that one process, as on OS/2.
APIRET query_sys_state(ULONG, ULONG, PID pid, TID, PVOID pDataBuf, ULONG cbBuf) {
    return pid != 0 ? one_status_into(pid, pDataBuf, cbBuf) : status_into(pDataBuf, cbBuf);
}

USHORT qprocstatus16(PVOID pBuf, USHORT cbBuf) {
    return static_cast<USHORT>(status_into(pBuf, cbBuf));
}

// The process of a module handle while it still runs what it ran: the exe
// link reads the same (a zombie has none), or, where the link is hidden, the
// process has its start time still. The first ask reads what it runs, which
// is that check.
HostProcess* running_process(HMODULE hmod) {
    HostProcess* named = module_process(hmod);
    if (named == nullptr) return nullptr;
    HostProcess& p = *named;
    if (!p.exeKnown) {
        host_process_executable(&p);
        return p.exe != 0 ? &p : nullptr;
    }
    if (p.exe == 0) return nullptr;
    if (p.exeLink != 0) return host_process_exe_link_is(p.pid, host_name(p.exeLink)) ? &p : nullptr;
    unsigned long long startTime = 0;
    return host_proc_start_time(p.pid, &startTime) && startTime == p.startTime ? &p : nullptr;
}

// Upper-cased, as OS/2 reports module names.
std::string module_spelling(std::string name) {
    for (char& c : name) c = ascii_upper(c);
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
    const HostProcess* p = running_process(hmod);
    if (p == nullptr) return false;
    *name = module_spelling(host_name(p->exe));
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

APIRET host_query_module_alias(HMODULE hmod, ULONG index, ULONG cbName, PCHAR pch) {
    HostProcess* named = module_process(hmod);
    if (named == nullptr) return ERROR_INVALID_HANDLE;
    HostProcess& p = *named;
    if (!p.exeKnown) host_process_executable(&p);
    if (p.exe == 0) return ERROR_INVALID_HANDLE;
    if (!p.othersKnown) {
        p.othersKnown = true;
        std::string joined;
        for (const std::string& name : host_process_other_names(p)) joined += name + '\0';
        if (!joined.empty()) p.others = host_name_id(joined);
    }
    std::string_view others = host_name(p.others);
    for (ULONG skipped = 0; skipped < index && !others.empty(); ++skipped)
        others.remove_prefix(others.find('\0') + 1);
    if (others.empty()) return ERROR_FILE_NOT_FOUND;
    // A name is only told while its process still runs what it ran.
    if (running_process(hmod) == nullptr) return ERROR_INVALID_HANDLE;
    return copy_name(module_spelling(std::string(others.substr(0, others.find('\0')))), cbName,
                     pch);
}

bool host_listed_process_gone(PID pid) {
    const HostProcess* seen = seen_before(pid);
    if (seen == nullptr) return false;
    unsigned long long startTime = 0;
    return !host_proc_start_time(pid, &startTime) || startTime != seen->startTime;
}

bool host_listed_children(PID parent, std::vector<PID>* out) {
    if (newest.processes.empty()) return false;
    out->clear();
    for (const HostProcess& p : newest.processes) {
        if (p.ppid == parent) out->push_back(p.pid);
    }
    host_proc_numbers(0, [&](PID pid) {
        if (!std::binary_search(newest.processes.begin(), newest.processes.end(), pid, PidOrder{}))
            out->push_back(pid);
    });
    return true;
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
