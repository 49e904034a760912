// The process-status service: every process of the file as a process record
// followed by its thread records, then the end record, in the caller's buffer.
#include <cstdint>
#include <cstring>

#include "platform/sim/sim.h"

namespace {

constexpr ULONG kThreadRecType = 0x100;
constexpr ULONG kThreadPriority = 0x200;

BYTE* put_threads(BYTE* at, USHORT count) {
    for (USHORT t = 0; t < count; ++t) {
        QSTREC rec{kThreadRecType, static_cast<ULONG>(t) + 1, kThreadPriority, 0, 0, 0, 0};
        std::memcpy(at, &rec, sizeof rec);
        at += sizeof rec;
    }
    return at;
}

void write_status(const SimModel& m, BYTE* buf) {
    BYTE* at = buf + sizeof(QSPTRREC);
    QSPTRREC head{nullptr, reinterpret_cast<QSPREC*>(at)};
    std::memcpy(buf, &head, sizeof head);
    const Json& processes = model_list(m, "processes");
    for (std::size_t i = 0; i < processes.size(); ++i) {
        const Json& p = processes[i];
        QSPREC rec{};
        rec.RecType = QS_RECTYPE_PROCESS;
        rec.pThrdRec = reinterpret_cast<QSTREC*>(at + sizeof(QSPREC));
        // OS/2 process ids are 16 bits wide.
        rec.pid = static_cast<ULONG>(json_field(p, "pid", 0)) & 0xFFFF;
        rec.ppid = static_cast<ULONG>(json_field(p, "ppid", 0)) & 0xFFFF;
        rec.type = static_cast<ULONG>(json_field(p, "type", PT_WINDOWABLEVIO));
        rec.hMte = static_cast<USHORT>(m.processModule[i]);
        rec.cTCB = static_cast<USHORT>(json_field(p, "threads", 1));
        std::memcpy(at, &rec, sizeof rec);
        at = put_threads(at + sizeof rec, rec.cTCB);
    }
    QSPREC end{};
    end.RecType = QS_RECTYPE_END;
    std::memcpy(at, &end, sizeof end);
}

APIRET status_into(PVOID buf, ULONG cbBuf) {
    const SimModel& m = store_model();
    const Json& system = model_section(m, "system");
    if (ULONG error = static_cast<ULONG>(json_field(system, "sysStateError", 0))) return error;
    if (buf == nullptr) return ERROR_INVALID_PARAMETER;
    if (m.statusSize > cbBuf) return ERROR_BUFFER_OVERFLOW;
    write_status(m, static_cast<BYTE*>(buf));
    return NO_ERROR;
}

}  // namespace

APIRET sim_query_sys_state(ULONG, ULONG, PID, TID, PVOID pDataBuf, ULONG cbBuf) {
    return status_into(pDataBuf, cbBuf);
}

USHORT sim_qprocstatus16(PVOID pBuf, USHORT cbBuf) {
    return static_cast<USHORT>(status_into(pBuf, cbBuf));
}
