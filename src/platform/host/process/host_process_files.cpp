// Files and devices on the host: the system level file of drive C, which
// carries the locale's national-version letter, and "/dev/fastio$" with its
// forced-kill request.
#include <cstring>
#include <map>

#include "platform/common/memory_file.h"
#include "platform/host/process/host_process.h"
#include "platform/system_files.h"

namespace {

// Keeps open files in one table keyed by handle, with contents held in memory. host_open makes an
// entry, the other calls find it by its handle, and host_close drops it. A device entry passes its
// request on to host_force_kill, which acts only on the pid whose plain kill was refused last.
constexpr ULONG kFileExisted = 1;

struct HostFile {
    bool device = false;
    MemoryFile content;
};

std::map<HFILE, HostFile> files;
// The first open gets 3, the next 4; closing does not give a number back, so a stale handle fails
// instead of reaching a newer file.
HFILE nextHandle = 3;  // 0, 1 and 2 are the standard handles

HostFile* find_file(HFILE h) {
    auto it = files.find(h);
    return it == files.end() ? nullptr : &it->second;
}

std::string sys_level_bytes() {
    std::string bytes(kSysLevelSize, '\0');
    // The letter is taken from the locale at open time and stays fixed for that handle.
    bytes[kSysLevelLetterOffset] = host_language().letters[0];
    return bytes;
}

// Only drive C has one: the host has no other drives.
bool is_sys_level_of_c(std::string_view name) {
    // The length is compared first, so an empty name does not reach name[0].
    return name.size() == kSysLevelTail.size() + 1 && ascii_upper(name[0]) == 'C' &&
           ascii_iequal(name.substr(1), kSysLevelTail);
}

}  // namespace

APIRET host_open(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG, ULONG, ULONG, ULONG,
                 PEAOP2) {
    if (pszFileName == nullptr || phf == nullptr) return ERROR_INVALID_PARAMETER;
    HostFile file;
    if (is_sys_level_of_c(pszFileName)) {
        file.content.bytes = sys_level_bytes();
    } else if (ascii_iequal(pszFileName, kFastIoDevice)) {
        file.device = true;
    } else {
        return ERROR_OPEN_FAILED;
    }
    *phf = nextHandle++;
    if (pulAction != nullptr) *pulAction = kFileExisted;
    files.emplace(*phf, std::move(file));
    return NO_ERROR;
}

APIRET host_read(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual) {
    HostFile* f = find_file(hFile);
    if (f == nullptr) return ERROR_INVALID_HANDLE;
    return memory_file_read(f->content, pBuffer, cbRead, pcbActual);
}

APIRET host_set_file_ptr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual) {
    HostFile* f = find_file(hFile);
    if (f == nullptr) return ERROR_INVALID_HANDLE;
    return memory_file_seek(f->content, ib, method, ibActual);
}

APIRET host_close(HFILE hFile) { return files.erase(hFile) == 1 ? NO_ERROR : ERROR_INVALID_HANDLE; }

APIRET host_dev_ioctl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams,
                      ULONG cbParmLenMax, PULONG pcbParmLen, PVOID, ULONG, PULONG) {
    const HostFile* f = find_file(hDevice);
    if (f == nullptr) return ERROR_INVALID_HANDLE;
    if (!f->device || category != kFastIoCategory || function != kFastIoForceKill)
        return ERROR_INVALID_FUNCTION;
    // The request holds only 16 bits: pid 70000 arrives as 4464, and host_force_kill matches that
    // against the refused pid.
    USHORT pid16 = 0;
    if (pParams == nullptr || cbParmLenMax < sizeof pid16) return ERROR_INVALID_PARAMETER;
    std::memcpy(&pid16, pParams, sizeof pid16);
    // The length is set before the kill, so it is reported even when the kill fails.
    if (pcbParmLen != nullptr) *pcbParmLen = sizeof pid16;
    return host_force_kill(pid16);
}
