// The process-status service: every process of the file as a process record
// followed by its thread records, then the end record, in the caller's buffer.
#include "platform/common/status_records.h"
#include "platform/sim/sim.h"

namespace {

void write_status(const SimModel& m, BYTE* buf) {
    BYTE* at = status_begin(buf);
    const Json& processes = model_list(m, "processes");
    for (std::size_t i = 0; i < processes.size(); ++i) {
        const Json& p = processes[i];
        // OS/2 process ids are 16 bits wide.
        at = status_put_process(
            at, {static_cast<ULONG>(json_field(p, "pid", 0)) & 0xFFFF,
                 static_cast<ULONG>(json_field(p, "ppid", 0)) & 0xFFFF,
                 static_cast<ULONG>(json_field(p, "type", PT_WINDOWABLEVIO)),
                 static_cast<USHORT>(m.processModule[i]),
                 static_cast<USHORT>(json_field(p, "threads", 1))});
    }
    status_end(at);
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
