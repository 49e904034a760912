// Lookups in the snapshot by executable and by process id.
#include "proc/program_lookup.h"

#include <cstring>

namespace {

constexpr ULONG kModuleNameSize = 260;

}  // namespace

int tail_compare(const char* modulePath, const char* name) {
    std::size_t m = std::strlen(modulePath);
    std::size_t n = std::strlen(name);
    std::size_t shorter = m < n ? m : n;
    for (std::size_t i = 1; i <= shorter; ++i) {
        int diff = static_cast<unsigned char>(name[n - i]) -
                   static_cast<unsigned char>(modulePath[m - i]);
        if (diff != 0) return diff;
    }
    return 0;
}

APIRET find_program_by_exename(const ProcessSnapshot* snapshot, const char* name,
                               ULONG occurrence, ULONG* pid, ULONG* parentPid, BYTE* type) {
    if (snapshot == nullptr || name == nullptr || *name == '\0') return ERROR_INVALID_PARAMETER;
    ULONG matches = 0;
    for (const QSPREC* r = snapshot_first(snapshot); r != nullptr; r = snapshot_next(snapshot, r)) {
        char module[kModuleNameSize] = {};
        if (DosQueryModuleName(r->hMte, sizeof module - 1, module) != NO_ERROR) continue;
        if (module[0] == '\0' || tail_compare(module, name) != 0) continue;
        if (matches++ != occurrence) continue;
        ProcessEntry entry;
        proc_entry_fill(r, &entry);
        if (pid != nullptr) *pid = entry.pid;
        if (parentPid != nullptr) *parentPid = entry.parentPid;
        if (type != nullptr) *type = static_cast<BYTE>(entry.type & 0xFF);
        return NO_ERROR;
    }
    return ERROR_FILE_NOT_FOUND;
}

APIRET find_process_by_pid(const ProcessSnapshot* snapshot, ULONG pid, ProcessEntry* entry) {
    if (snapshot == nullptr || pid == 0) return ERROR_INVALID_PARAMETER;
    for (const QSPREC* r = snapshot_first(snapshot); r != nullptr; r = snapshot_next(snapshot, r)) {
        if (r->pid != pid) continue;
        if (entry != nullptr) proc_entry_fill(r, entry);
        return NO_ERROR;
    }
    return ERROR_FILE_NOT_FOUND;
}
