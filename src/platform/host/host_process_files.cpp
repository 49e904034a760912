// Files and devices on the host: the system level file of drive C, which
// carries the locale's national-version letter, and "/dev/fastio$" with its
// forced-kill request.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>

#include "platform/host/host_process.h"

namespace {

constexpr ULONG kFastIoCategory = 0x76;
constexpr ULONG kFastIoForceKill = 0x65;
constexpr ULONG kFileExisted = 1;
constexpr std::size_t kSysLevelSize = 64;
constexpr std::size_t kLetterOffset = 46;
constexpr std::string_view kSysLevelPath = "C:\\os2\\install\\syslevel.os2";

// One open handle. A device keeps `bytes` empty, so reading it gives zero bytes; `pos` may lie
// beyond the end of `bytes`.
struct HostFile {
    bool device = false;
    std::string bytes;
    std::int64_t pos = 0;
};

std::map<HFILE, HostFile> files;
// Counts up only, so a closed handle's number isn't given to the next file opened.
HFILE nextHandle = 3;  // 0, 1 and 2 are the standard handles

HostFile* find_file(HFILE h) {
    auto it = files.find(h);
    return it == files.end() ? nullptr : &it->second;
}

// All zero bytes except the language's letter at offset 46.
std::string sys_level_bytes() {
    std::string bytes(kSysLevelSize, '\0');
    bytes[kLetterOffset] = host_language().versionLetter;
    return bytes;
}

}  // namespace

// The size, attribute, flag and mode arguments are ignored. Each open gets its own bytes and
// position, and a refused name leaves `*phf` untouched.
APIRET host_open(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG, ULONG, ULONG, ULONG,
                 PEAOP2) {
    if (pszFileName == nullptr || phf == nullptr) return ERROR_INVALID_PARAMETER;
    HostFile file;
    if (host_iequal(pszFileName, kSysLevelPath)) {
        file.bytes = sys_level_bytes();
    } else if (host_iequal(pszFileName, "/dev/fastio$")) {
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
    if (pcbActual == nullptr || (pBuffer == nullptr && cbRead > 0)) return ERROR_INVALID_PARAMETER;
    auto size = static_cast<std::int64_t>(f->bytes.size());
    // Limits the read to what is left: at position 46 of 64, a request for 100 bytes gives 18.
    // Beyond the end the difference is negative and becomes 0, so the call succeeds with a count
    // of zero.
    std::int64_t n = std::min<std::int64_t>(cbRead, std::max<std::int64_t>(size - f->pos, 0));
    if (n > 0) std::memcpy(pBuffer, f->bytes.data() + f->pos, static_cast<std::size_t>(n));
    f->pos += n;
    *pcbActual = static_cast<ULONG>(n);
    return NO_ERROR;
}

APIRET host_set_file_ptr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual) {
    HostFile* f = find_file(hFile);
    if (f == nullptr) return ERROR_INVALID_HANDLE;
    std::int64_t base = 0;
    if (method == FILE_CURRENT) {
        base = f->pos;
    } else if (method == FILE_END) {
        base = static_cast<std::int64_t>(f->bytes.size());
    } else if (method != FILE_BEGIN) {
        return ERROR_INVALID_FUNCTION;
    }
    // Summed in 64 bits so that the range checks see the true result: FILE_END with -18 gives 46.
    // A refused move leaves the old position, while one past the end is allowed.
    std::int64_t pos = base + ib;
    if (pos < 0) return ERROR_NEGATIVE_SEEK;
    if (pos > 0xFFFFFFFFLL) return ERROR_INVALID_PARAMETER;
    f->pos = pos;
    if (ibActual != nullptr) *ibActual = static_cast<ULONG>(pos);
    return NO_ERROR;
}

APIRET host_close(HFILE hFile) {
    // erase returns how many entries it removed, so closing a handle twice reports an invalid
    // handle.
    return files.erase(hFile) == 1 ? NO_ERROR : ERROR_INVALID_HANDLE;
}

APIRET host_dev_ioctl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams,
                      ULONG cbParmLenMax, PULONG pcbParmLen, PVOID, ULONG, PULONG) {
    const HostFile* f = find_file(hDevice);
    if (f == nullptr) return ERROR_INVALID_HANDLE;
    // An open handle to the system level file is refused here as well, since only the device takes
    // requests.
    if (!f->device || category != kFastIoCategory || function != kFastIoForceKill)
        return ERROR_INVALID_FUNCTION;
    USHORT pid16 = 0;
    if (pParams == nullptr || cbParmLenMax < sizeof pid16) return ERROR_INVALID_PARAMETER;
    // Copied bytewise because the caller's buffer need not be aligned for a USHORT.
    std::memcpy(&pid16, pParams, sizeof pid16);
    if (pcbParmLen != nullptr) *pcbParmLen = sizeof pid16;
    // Only the low 16 bits of a pid arrive: 70000 comes as 4464. host_force_kill matches them to
    // the last refused kill, and its result is the caller's.
    return host_force_kill(pid16);
}
