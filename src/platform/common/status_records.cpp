// Writing the records of the process-status buffer. Records are copied in
// byte by byte: they follow one another at any alignment.
#include "platform/common/status_records.h"

#include <cstring>

namespace {

// Lays out the status buffer from front to back. status_begin returns the first write position,
// status_put_process takes a position and returns the next, and status_end closes the sequence at
// the last one. The buffer must already have room for kStatusFrameSize plus status_process_size of
// each process.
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

}  // namespace

BYTE* status_begin(BYTE* buffer) {
    BYTE* first = buffer + sizeof(QSPTRREC);
    QSPTRREC head{nullptr, reinterpret_cast<QSPREC*>(first)};
    std::memcpy(buffer, &head, sizeof head);
    return first;
}

BYTE* status_put_process(BYTE* at, const StatusProcess& process) {
    QSPREC rec{};
    rec.RecType = QS_RECTYPE_PROCESS;
    // Points into the caller's buffer, not at `rec`, so the finished buffer must stay at its
    // address.
    rec.pThrdRec = reinterpret_cast<QSTREC*>(at + sizeof(QSPREC));
    rec.pid = process.pid;
    rec.ppid = process.ppid;
    rec.type = process.type;
    rec.sgid = process.session;
    rec.hMte = process.hMte;
    rec.cTCB = process.threads;
    std::memcpy(at, &rec, sizeof rec);
    return put_threads(at + sizeof rec, rec.cTCB);
}

void status_end(BYTE* at) {
    QSPREC end{};
    end.RecType = QS_RECTYPE_END;
    std::memcpy(at, &end, sizeof end);
}
