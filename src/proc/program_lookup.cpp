// Lookups in the snapshot by executable and by process id.
#include "proc/program_lookup.h"

#include <cstring>
#include <string>

namespace {

constexpr ULONG kModuleNameSize = 260;
// Far beyond any path a system hands out; a longer name is not asked for.
constexpr ULONG kLongestModuleName = 65536;
// A process has a few further names at most.
constexpr ULONG kMostFurtherNames = 16;

// The module's name (index 0) or its further names (1, 2, ...).
APIRET query_name(HMODULE module, ULONG index, ULONG size, PCHAR name) {
    return index == 0 ? DosQueryModuleName(module, size, name)
                      : DosQueryModuleAlias(module, index - 1, size, name);
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Asks with the 260-byte record first, and with larger buffers for a longer
// name. False, with the code in *rc, when the name cannot be had.
bool name_matches(HMODULE module, ULONG index, const char* name, APIRET* rc) {
    char record[kModuleNameSize];
    *rc = query_name(module, index, sizeof record, record);
    if (*rc == NO_ERROR) return exename_matches(record, name);
    std::string longer;
    for (ULONG size = 2 * kModuleNameSize; *rc == ERROR_BAD_LENGTH && size <= kLongestModuleName;
         size *= 2) {
        longer.assign(size, '\0');
        *rc = query_name(module, index, size, longer.data());
    }
    return *rc == NO_ERROR && exename_matches(longer.c_str(), name);
}

// A process runs `name` by its executable, or by a further name: the one it
// was started by, or the script its interpreter runs. A process whose own
// name cannot be had is never a match.
bool runs(const QSPREC* record, const char* name) {
    APIRET rc = NO_ERROR;
    if (name_matches(record->hMte, 0, name, &rc)) return true;
    if (rc != NO_ERROR && rc != ERROR_BAD_LENGTH) return false;
    for (ULONG index = 1; index <= kMostFurtherNames; ++index) {
        if (name_matches(record->hMte, index, name, &rc)) return true;
        if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_INVALID_HANDLE) return false;
    }
    return false;
}

}  // namespace

int tail_compare(const char* modulePath, const char* name) {
    std::size_t m = std::strlen(modulePath);
    std::size_t n = std::strlen(name);
    std::size_t shorter = m < n ? m : n;
    for (std::size_t i = 1; i <= shorter; ++i) {
        int diff =
            static_cast<unsigned char>(name[n - i]) - static_cast<unsigned char>(modulePath[m - i]);
        if (diff != 0) return diff;
    }
    return 0;
}

bool exename_matches(const char* modulePath, const char* name) {
    std::size_t m = std::strlen(modulePath);
    std::size_t n = std::strlen(name);
    if (n == 0 || n > m || tail_compare(modulePath, name) != 0) return false;
    // For C:\OS2\CMD.EXE, the name CMD.EXE matches because a backslash precedes it, while MD.EXE
    // fails on the C. Testing n == m first keeps the index m - n - 1 from wrapping below 0.
    return n == m || is_separator(name[0]) || is_separator(modulePath[m - n - 1]);
}

APIRET find_next_program(const ProcessSnapshot* snapshot, const char* name, const QSPREC** record,
                         ULONG* pid, ULONG* parentPid, BYTE* type) {
    if (snapshot == nullptr || name == nullptr || *name == '\0' || record == nullptr)
        return ERROR_INVALID_PARAMETER;
    const QSPREC* r =
        *record == nullptr ? snapshot_first(snapshot) : snapshot_next(snapshot, *record);
    for (; r != nullptr; r = snapshot_next(snapshot, r)) {
        if (!runs(r, name)) continue;
        ProcessEntry entry;
        proc_entry_fill(r, &entry);
        if (pid != nullptr) *pid = entry.pid;
        if (parentPid != nullptr) *parentPid = entry.parentPid;
        if (type != nullptr) *type = static_cast<BYTE>(entry.type & 0xFF);
        *record = r;
        return NO_ERROR;
    }
    return ERROR_FILE_NOT_FOUND;
}

APIRET find_program_by_exename(const ProcessSnapshot* snapshot, const char* name, ULONG occurrence,
                               ULONG* pid, ULONG* parentPid, BYTE* type) {
    const QSPREC* record = nullptr;
    for (ULONG skipped = 0; skipped < occurrence; ++skipped) {
        APIRET rc = find_next_program(snapshot, name, &record, nullptr, nullptr, nullptr);
        if (rc != NO_ERROR) return rc;
    }
    return find_next_program(snapshot, name, &record, pid, parentPid, type);
}

APIRET find_process_by_pid(const ProcessSnapshot* snapshot, ULONG pid, ProcessEntry* entry) {
    if (snapshot == nullptr || pid == 0) return ERROR_INVALID_PARAMETER;
    ProcessEntry found;
    APIRET rc = snapshot_process(snapshot, pid, &found);
    if (rc == NO_ERROR && entry != nullptr) *entry = found;
    return rc;
}
