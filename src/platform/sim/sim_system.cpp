// System values and the system's own message file: the boot drive and the
// answer letters of "OSO001.MSG".
#include <cstring>

#include "platform/common/ascii_name.h"
#include "platform/sim/sim.h"

// Answers two queries from the model's "system" section, where a missing field gives a default and
// a null field makes the query fail.
APIRET sim_query_sys_info(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf) {
    if (iStart != QSV_BOOT_DRIVE || iLast != QSV_BOOT_DRIVE || pBuf == nullptr)
        return ERROR_INVALID_PARAMETER;
    if (cbBuf < sizeof(ULONG)) return ERROR_BUFFER_OVERFLOW;
    const Json& system = model_section(store_model(), "system");
    auto drive = system.find("bootDrive");
    // An explicit null must be caught before the value is read: it means the drive cannot be
    // queried, while a missing field gives drive 3.
    if (drive != system.end() && drive->is_null()) return ERROR_INVALID_PARAMETER;
    ULONG value = static_cast<ULONG>(json_field(system, "bootDrive", 3));
    std::memcpy(pBuf, &value, sizeof value);
    return NO_ERROR;
}

APIRET sim_system_message(PCSZ pszFile, ULONG msgnumber, std::string* text) {
    if (pszFile == nullptr || text == nullptr) return ERROR_INVALID_PARAMETER;
    if (!ascii_iequal(pszFile, "OSO001.MSG")) return ERROR_FILE_NOT_FOUND;
    const Json& system = model_section(store_model(), "system");
    auto answers = system.find("answers");
    if (answers != system.end() && answers->is_null()) return ERROR_MR_UN_ACC_MSGF;
    if (msgnumber != 0) return ERROR_MR_MID_NOT_FOUND;
    *text = json_text(system, "answers", "Y N A R I") + "\r\n";
    return NO_ERROR;
}
