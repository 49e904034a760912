// The process-status service: every process of the file as a process record
// followed by its thread records, then the end record, in the caller's buffer.
#include "platform/common/status_records.h"
#include "platform/sim/sim.h"

namespace {

// The processes at positions `first` up to `last` of the list.
void write_status(const SimModel& m, std::size_t first, std::size_t last, BYTE* buf) {
    BYTE* at = status_begin(buf);
    const Json& processes = model_list(m, "processes");
    for (std::size_t i = first; i < last; ++i) {
        const Json& p = processes[i];
        // OS/2 process ids are 16 bits wide.
        at = status_put_process(at, {static_cast<ULONG>(json_field(p, "pid", 0)) & 0xFFFF,
                                     static_cast<ULONG>(json_field(p, "ppid", 0)) & 0xFFFF,
                                     static_cast<ULONG>(json_field(p, "type", PT_WINDOWABLEVIO)),
                                     static_cast<USHORT>(m.processModule[i]),
                                     static_cast<USHORT>(json_field(p, "threads", 1))});
    }
    status_end(at);
}

APIRET status_into(PID pid, PVOID buf, ULONG cbBuf) {
    const SimModel& m = store_model();
    const Json& system = model_section(m, "system");
    if (ULONG error = static_cast<ULONG>(json_field(system, "sysStateError", 0))) return error;
    if (buf == nullptr) return ERROR_INVALID_PARAMETER;
    BYTE* out = static_cast<BYTE*>(buf);
    if (pid == 0) {
        if (m.statusSize > cbBuf) return ERROR_BUFFER_OVERFLOW;
        write_status(m, 0, model_list(m, "processes").size(), out);
        return NO_ERROR;
    }
    std::size_t i = model_process_index(m, pid);
    if (i == kNoIndex) {
        if (kStatusFrameSize > cbBuf) return ERROR_BUFFER_OVERFLOW;
        write_status(m, 0, 0, out);
        return NO_ERROR;
    }
    std::uint64_t threads = json_field(model_list(m, "processes")[i], "threads", 1);
    if (kStatusFrameSize + status_process_size(threads) > cbBuf) return ERROR_BUFFER_OVERFLOW;
    write_status(m, i, i + 1, out);
    return NO_ERROR;
}

}  // namespace

// A pid other than 0 asks for that one process, as on OS/2.
APIRET sim_query_sys_state(ULONG, ULONG, PID pid, TID, PVOID pDataBuf, ULONG cbBuf) {
    return status_into(pid, pDataBuf, cbBuf);
}

USHORT sim_qprocstatus16(PVOID pBuf, USHORT cbBuf) {
    return static_cast<USHORT>(status_into(0, pBuf, cbBuf));
}
