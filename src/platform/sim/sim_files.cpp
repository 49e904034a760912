// Files and devices: the system level files of `system.sysLevel` and the
// "/dev/fastio$" driver with its forced-kill request.
#include <cstring>
#include <map>

#include "platform/common/ascii_name.h"
#include "platform/common/memory_file.h"
#include "platform/sim/sim.h"
#include "platform/system_files.h"

namespace {

constexpr ULONG kFileExisted = 1;
constexpr std::size_t kShortSysLevelSize = 10;

struct SimFile {
    // Kept so that sim_close can name the file in its event, having only the handle to go by.
    std::string name;
    bool device = false;
    MemoryFile content;
};

std::map<HFILE, SimFile> files;
HFILE nextHandle = 3;  // 0, 1 and 2 are the standard handles

// "X:\os2\install\syslevel.os2": the drive letter in upper case, or 0.
char sys_level_drive(std::string_view name) {
    // The size check comes first, so the name has a first character and substr(1) is in range.
    // "c:\os2\install\syslevel.os2" gives 'C'; a digit in place of the letter gives 0.
    if (name.size() != kSysLevelTail.size() + 1 || !ascii_iequal(name.substr(1), kSysLevelTail))
        return 0;
    char d = ascii_upper(name[0]);
    return d >= 'A' && d <= 'Z' ? d : 0;
}

// The system level file of a drive: the national-version letter at byte 46,
// or a file too short to hold one.
bool sys_level_file(const SimModel& m, char drive, std::string* bytes) {
    const Json& system = model_section(m, "system");
    auto levels = system.find("sysLevel");
    // Without a "sysLevel" section only drive C has the file, with the letter '0'. Once the
    // section exists, even empty, only the drives it lists have one.
    if (levels == system.end()) {
        if (drive != 'C') return false;
        *bytes = std::string(kSysLevelSize, '\0');
        (*bytes)[kSysLevelLetterOffset] = '0';
        return true;
    }
    // Only the first character of a key counts, in either case, and the first match wins. For "D"
    // with "2", the file is kSysLevelSize zero bytes with '2' at the letter's offset; an empty
    // text gives the short file of 10 zero bytes.
    for (const auto& [key, letter] : levels->items()) {
        if (ascii_upper(key[0]) != drive) continue;
        const std::string& text = letter.get_ref<const std::string&>();
        if (text.empty()) {
            *bytes = std::string(kShortSysLevelSize, '\0');
        } else {
            *bytes = std::string(kSysLevelSize, '\0');
            (*bytes)[kSysLevelLetterOffset] = text[0];
        }
        return true;
    }
    return false;
}

// The pointer leads into the map and is dead once sim_close erases the handle.
SimFile* find_file(HFILE h) {
    auto it = files.find(h);
    return it == files.end() ? nullptr : &it->second;
}

// The forced-kill request: the first process whose pid has these low 16 bits.
APIRET force_kill(USHORT pid16) {
    const SimModel& m = store_model();
    for (const Json& p : model_list(m, "processes")) {
        PID pid = static_cast<PID>(json_field(p, "pid", 0));
        // The request carries only 16 bits, so a process with pid 0x10046 is matched by 0x0046.
        if ((pid & 0xFFFF) != pid16) continue;
        APIRET rc = static_cast<APIRET>(json_field(p, "forceKillRc", 0));
        // A process with a nonzero "forceKillRc" refuses the kill and stays.
        if (rc == NO_ERROR) store_change(OpEndProcess{pid});
        // Leaves the loop at once, which also matters because the change may have altered the list
        // being walked.
        return rc;
    }
    return ERROR_INVALID_PROCID;
}

// The order of checks decides the error: an unknown handle first, then a wrong file or function,
// then a missing pid.
APIRET ioctl_result(const SimFile* f, ULONG category, ULONG function, bool hasPid, USHORT pid16,
                    PULONG pcbParmLen) {
    if (f == nullptr) return ERROR_INVALID_HANDLE;
    if (!f->device || category != kFastIoCategory || function != kFastIoForceKill)
        return ERROR_INVALID_FUNCTION;
    if (!hasPid) return ERROR_INVALID_PARAMETER;
    // Set before the kill is tried, so the caller sees 2 even when the kill itself is refused.
    if (pcbParmLen != nullptr) *pcbParmLen = sizeof pid16;
    return force_kill(pid16);
}

}  // namespace

APIRET sim_open(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG, ULONG, ULONG, ULONG,
                PEAOP2) {
    if (pszFileName == nullptr || phf == nullptr) return ERROR_INVALID_PARAMETER;
    const SimModel& m = store_model();
    SimFile file;
    file.name = pszFileName;
    APIRET rc = ERROR_OPEN_FAILED;
    // A system level name on a drive without the file ends as a failed open and is not tried as
    // the device.
    if (char drive = sys_level_drive(file.name); drive != 0) {
        if (sys_level_file(m, drive, &file.content.bytes)) rc = NO_ERROR;
    } else if (ascii_iequal(file.name, kFastIoDevice) &&
               json_flag(model_section(m, "system"), "fastio", false)) {
        file.device = true;
        rc = NO_ERROR;
    }
    // Recorded before the result is acted on, so failed opens appear among the events too. The
    // name is copied here because file is moved into the table later.
    Json e = sim_event("DosOpen");
    e["name"] = file.name;
    e["rc"] = rc;
    sim_record(std::move(e));
    // A failed open uses up no handle number and leaves the caller's outputs untouched.
    if (rc != NO_ERROR) return rc;
    *phf = nextHandle++;
    if (pulAction != nullptr) *pulAction = kFileExisted;
    files.emplace(*phf, std::move(file));
    return NO_ERROR;
}

APIRET sim_read(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual) {
    SimFile* f = find_file(hFile);
    if (f == nullptr) return ERROR_INVALID_HANDLE;
    // The content carries its own position, which this call shares with sim_set_file_ptr through
    // the handle.
    return memory_file_read(f->content, pBuffer, cbRead, pcbActual);
}

APIRET sim_set_file_ptr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual) {
    SimFile* f = find_file(hFile);
    if (f == nullptr) return ERROR_INVALID_HANDLE;
    return memory_file_seek(f->content, ib, method, ibActual);
}

APIRET sim_close(HFILE hFile) {
    SimFile* f = find_file(hFile);
    if (f == nullptr) return ERROR_INVALID_HANDLE;
    Json e = sim_event("DosClose");
    // The name has to be taken before the erase below destroys the entry.
    e["name"] = f->name;
    sim_record(std::move(e));
    files.erase(hFile);
    return NO_ERROR;
}

APIRET sim_dev_ioctl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams,
                     ULONG cbParmLenMax, PULONG pcbParmLen, PVOID, ULONG, PULONG) {
    USHORT pid16 = 0;
    // A buffer shorter than two bytes counts as no pid at all; the event then shows pid 0.
    bool hasPid = pParams != nullptr && cbParmLenMax >= sizeof pid16;
    // Copied bytewise, as the caller's buffer need not be aligned for a USHORT.
    if (hasPid) std::memcpy(&pid16, pParams, sizeof pid16);
    // Runs before the event is recorded, so a successful kill enters the store ahead of the event
    // that reports it.
    APIRET rc = ioctl_result(find_file(hDevice), category, function, hasPid, pid16, pcbParmLen);
    Json e = sim_event("DosDevIOCtl");
    e["category"] = category;
    e["function"] = function;
    e["pid"] = pid16;
    e["rc"] = rc;
    sim_record(std::move(e));
    return rc;
}

void sim_files_reset() {
    files.clear();
    // Numbering starts over with the empty table, so the first open after a reset gets handle 3
    // again.
    nextHandle = 3;
}
