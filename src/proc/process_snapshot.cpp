// The process status snapshot: taking, growing and walking the status buffer.
#include "proc/process_snapshot.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Takes a picture of the running processes into a heap buffer and walks the records in it. A
// refresh queries the status service into a new buffer, enlarging it until the picture fits, and
// only then replaces the old one. The walk starts at the buffer's head and steps from record to
// record, with a bounds check at each step. The service's entry point is looked up on demand and
// shared by later queries. A refresh frees the buffer that earlier record pointers lead into, so
// no walk may continue across it.
struct StatusService {
    bool found = false;
    PFN_DOSQUERYSYSSTATE sysState = nullptr;
    PFN_DOSQPROCSTATUS16 procStatus16 = nullptr;
};

// Found once per process, on the first successful search.
StatusService service;

// The 16-bit call is looked up only when the first export is absent. A failed search leaves found
// false, so the next query searches again.
APIRET find_service() {
    HMODULE doscalls = 0;
    APIRET rc = DosQueryModuleHandle("DOSCALLS", &doscalls);
    if (rc != NO_ERROR) return rc;
    PFN pfn = nullptr;
    if (DosQueryProcAddr(doscalls, ORD_DOSQUERYSYSSTATE, nullptr, &pfn) == NO_ERROR) {
        service.sysState = reinterpret_cast<PFN_DOSQUERYSYSSTATE>(pfn);
    } else {
        rc = DosQueryProcAddr(doscalls, ORD_DOSQPROCSTATUS16, nullptr, &pfn);
        if (rc != NO_ERROR) return rc;
        service.procStatus16 = reinterpret_cast<PFN_DOSQPROCSTATUS16>(pfn);
    }
    service.found = true;
    return NO_ERROR;
}

struct FreeDeleter {
    void operator()(BYTE* p) const { std::free(p); }
};

// Fits the record into the buffer with room for its fields to be read.
bool within(const ProcessSnapshot* s, const void* p, std::size_t size) {
    auto begin = reinterpret_cast<std::uintptr_t>(s->buffer);
    auto at = reinterpret_cast<std::uintptr_t>(p);
    // Subtracting instead of adding keeps a large size from wrapping past the end of the address
    // range. A size of 0 passes even right at the buffer's end.
    return at >= begin && at - begin <= s->bufferSize && s->bufferSize - (at - begin) >= size;
}

const QSPREC* checked_record(const ProcessSnapshot* s, const QSPREC* record) {
    // The whole record must fit before RecType may be read.
    if (record == nullptr || !within(s, record, sizeof(QSPREC))) return nullptr;
    return record->RecType == QS_RECTYPE_END ? nullptr : record;
}

// One step of 16 KiB, or as many steps as cover the size that a service left
// in the buffer that was too small (QS_SIZE_NEEDED_TAG).
APIRET grow(ProcessSnapshot* s, const BYTE* tooSmall) {
    ULONG left[2] = {};
    if (s->bufferSize >= sizeof left) std::memcpy(left, tooSmall, sizeof left);
    ULONG asked = left[0] == QS_SIZE_NEEDED_TAG ? left[1] : 0;
    std::uint64_t steps = 1;
    // Rounds up to whole steps: with 16384 bytes now and 40000 asked, (23616 + 16383) / 16384
    // gives 2 steps, so the new size is 49152.
    if (asked > s->bufferSize)
        steps = (asked - s->bufferSize + kSnapshotSizeStep - 1) / kSnapshotSizeStep;
    std::uint64_t size = s->bufferSize + steps * kSnapshotSizeStep;
    // The sum is kept in 64 bits so that this check sees a size beyond ULONG; a refusal leaves
    // bufferSize as it was.
    if (size > UINT32_MAX) return ERROR_NOT_ENOUGH_MEMORY;
    s->bufferSize = static_cast<ULONG>(size);
    return NO_ERROR;
}

}  // namespace

APIRET query_process_status(PVOID buffer, ULONG size) {
    if (!service.found) {
        APIRET rc = find_service();
        if (rc != NO_ERROR) return rc;
    }
    if (service.sysState != nullptr) {
        return service.sysState(QS_PROCESS | QS_SEMAPHORE | QS_MTE | QS_FILESYS, 0, 0, 0, buffer,
                                size);
    }
    // The 16-bit service cannot be told of a buffer of 64 KiB or more.
    if (size > 0xFFFF) return ERROR_NOT_ENOUGH_MEMORY;
    // Growing by single steps, 49152 is the last size to get here; 65536 is refused above, which
    // ends the refresh.
    return service.procStatus16(buffer, static_cast<USHORT>(size));
}

APIRET query_one_process_status(ULONG pid, PVOID buffer, ULONG size) {
    if (!service.found) {
        APIRET rc = find_service();
        if (rc != NO_ERROR) return rc;
    }
    // The 16-bit service reports every process or none.
    if (service.sysState == nullptr) return ERROR_INVALID_FUNCTION;
    return service.sysState(QS_PROCESS, 0, pid, 0, buffer, size);
}

APIRET proc_snapshot_refresh(ProcessSnapshot* snapshot) {
    if (snapshot == nullptr) return ERROR_INVALID_PARAMETER;
    // Still without a picture: the processes are asked for afresh.
    if (snapshot->deferred) {
        snapshot->singles.clear();
        return NO_ERROR;
    }
    for (;;) {
        std::unique_ptr<BYTE, FreeDeleter> buffer(
            static_cast<BYTE*>(std::calloc(snapshot->bufferSize, 1)));
        if (buffer == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
        APIRET rc = query_process_status(buffer.get(), snapshot->bufferSize);
        if (rc == ERROR_BUFFER_OVERFLOW) {
            rc = grow(snapshot, buffer.get());
            if (rc != NO_ERROR) return rc;
            continue;
        }
        if (rc != NO_ERROR) return rc;
        std::free(snapshot->buffer);
        snapshot->buffer = buffer.release();
        return NO_ERROR;
    }
}

namespace {

APIRET allocate(ProcessSnapshot** snapshot) {
    if (snapshot == nullptr) return ERROR_INVALID_PARAMETER;
    auto* s = new (std::nothrow) ProcessSnapshot{};
    if (s == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
    s->bufferSize = kSnapshotSizeStep;
    *snapshot = s;
    return NO_ERROR;
}

// The picture is logically taken when the snapshot is opened; a deferred one
// is taken by the first look that needs it, whoever holds the snapshot.
ProcessSnapshot* deferred_part(const ProcessSnapshot* snapshot) {
    return const_cast<ProcessSnapshot*>(snapshot);
}

void take_deferred_picture(const ProcessSnapshot* snapshot) {
    ProcessSnapshot* s = deferred_part(snapshot);
    s->deferred = false;
    s->singles.clear();
    // A picture that fails leaves none: the walk finds no process.
    proc_snapshot_refresh(s);
}

const QSPREC* record_of(const ProcessSnapshot* snapshot, ULONG pid) {
    for (const QSPREC* r = snapshot_first(snapshot); r != nullptr; r = snapshot_next(snapshot, r)) {
        if (r->pid == pid) return r;
    }
    return nullptr;
}

APIRET walk_for(const ProcessSnapshot* snapshot, ULONG pid, ProcessEntry* entry) {
    const QSPREC* r = record_of(snapshot, pid);
    if (r == nullptr) return ERROR_FILE_NOT_FOUND;
    proc_entry_fill(r, entry);
    return NO_ERROR;
}

// The process `pid` asked for alone, once; null when the service cannot be
// asked so, and then the picture is taken.
const SingleProcess* single_of(const ProcessSnapshot* snapshot, ULONG pid) {
    std::vector<SingleProcess>& singles = deferred_part(snapshot)->singles;
    auto known = std::find_if(singles.begin(), singles.end(),
                              [pid](const SingleProcess& p) { return p.pid == pid; });
    if (known != singles.end()) return &*known;
    SingleProcess one{};
    if (query_single_process(pid, &one) != NO_ERROR) {
        take_deferred_picture(snapshot);
        return nullptr;
    }
    return &*singles.insert(singles.end(), one);
}

}  // namespace

APIRET proc_snapshot_create(ProcessSnapshot** snapshot) {
    APIRET rc = allocate(snapshot);
    return rc != NO_ERROR ? rc : proc_snapshot_refresh(*snapshot);
}

APIRET proc_snapshot_open(ProcessSnapshot** snapshot) {
    APIRET rc = allocate(snapshot);
    if (rc != NO_ERROR) return rc;
    ProcessSnapshot* s = *snapshot;
    PTIB tib = nullptr;
    PPIB pib = nullptr;
    if (DosGetInfoBlocks(&tib, &pib) != NO_ERROR || pib->pib_ulpid == 0)
        return proc_snapshot_refresh(s);
    SingleProcess self{};
    rc = query_single_process(pib->pib_ulpid, &self);
    if (rc == ERROR_INVALID_FUNCTION) return proc_snapshot_refresh(s);
    if (rc != NO_ERROR) return rc;
    s->deferred = true;
    s->singles.push_back(self);
    return NO_ERROR;
}

APIRET proc_snapshot_free(ProcessSnapshot* snapshot) {
    if (snapshot == nullptr) return ERROR_INVALID_PARAMETER;
    std::free(snapshot->buffer);
    delete snapshot;
    return NO_ERROR;
}

APIRET query_single_process(ULONG pid, SingleProcess* out) {
    *out = SingleProcess{pid, false, 0, 0, 0, 0};
    // Room for a record with a few threads; a larger one says how large.
    std::vector<ULONG> buffer(256);
    APIRET rc = NO_ERROR;
    for (int tries = 0; tries < 3; ++tries) {
        auto size = static_cast<ULONG>(buffer.size() * sizeof(ULONG));
        std::fill(buffer.begin(), buffer.end(), 0);
        rc = query_one_process_status(pid, buffer.data(), size);
        if (rc != ERROR_BUFFER_OVERFLOW || buffer[0] != QS_SIZE_NEEDED_TAG) break;
        buffer.resize(buffer[1] / sizeof(ULONG) + 1);
    }
    if (rc != NO_ERROR) return rc;
    ProcessSnapshot view{};
    view.buffer = reinterpret_cast<BYTE*>(buffer.data());
    view.bufferSize = static_cast<ULONG>(buffer.size() * sizeof(ULONG));
    if (const QSPREC* r = record_of(&view, pid)) {
        ProcessEntry entry;
        proc_entry_fill(r, &entry);
        *out = SingleProcess{pid, true, entry.parentPid, entry.type, entry.session, r->hMte};
    }
    return NO_ERROR;
}

APIRET snapshot_process(const ProcessSnapshot* snapshot, ULONG pid, ProcessEntry* entry) {
    const SingleProcess* known = snapshot->deferred ? single_of(snapshot, pid) : nullptr;
    if (known == nullptr) return walk_for(snapshot, pid, entry);
    if (!known->running) return ERROR_FILE_NOT_FOUND;
    *entry = ProcessEntry{known->pid, known->parentPid, known->type, known->session};
    return NO_ERROR;
}

HMODULE snapshot_module(const ProcessSnapshot* snapshot, ULONG pid) {
    const SingleProcess* known = snapshot->deferred ? single_of(snapshot, pid) : nullptr;
    if (known != nullptr) return known->running ? known->module : 0;
    const QSPREC* r = record_of(snapshot, pid);
    return r != nullptr ? r->hMte : 0;
}

void proc_entry_fill(const QSPREC* record, ProcessEntry* entry) {
    *entry = ProcessEntry{};
    entry->pid = record->pid;
    entry->parentPid = record->ppid;
    entry->type = record->type;
    entry->session = record->sgid;
}

const QSPREC* snapshot_first(const ProcessSnapshot* snapshot) {
    if (snapshot != nullptr && snapshot->deferred) take_deferred_picture(snapshot);
    if (snapshot == nullptr || snapshot->buffer == nullptr) return nullptr;
    if (!within(snapshot, snapshot->buffer, sizeof(QSPTRREC))) return nullptr;
    auto* head = reinterpret_cast<const QSPTRREC*>(snapshot->buffer);
    return checked_record(snapshot, head->pProcRec);
}

const QSPREC* snapshot_next(const ProcessSnapshot* snapshot, const QSPREC* record) {
    auto* threads = reinterpret_cast<const BYTE*>(record->pThrdRec);
    // The next process record lies directly behind this one's thread records: with a cTCB of 3 it
    // begins three QSTREC past pThrdRec.
    std::size_t span = std::size_t{record->cTCB} * sizeof(QSTREC);
    if (!within(snapshot, threads, span)) return nullptr;
    return checked_record(snapshot, reinterpret_cast<const QSPREC*>(threads + span));
}
