// A fake process table written in the status buffer's record layout.
#include "fake_processes.h"

#include <cstring>

// Serves the processes a test puts into this table as if the system had reported them. proc_addr
// hands out a 32-bit or a 16-bit status service, and both end in write_records, which lays the
// table out as a pointer record, process records and an end record. Other fields of the table
// select failures, while its counters and lists note the calls made. Module handles in the records
// are positions in the table, so module_name resolves them only while the processes keep their
// order.
FakeProcessTable fakeTable;

namespace {

// Unless answersForOnePid is set, a request for a single pid still gets every process.
bool reported(const FakeProcess& p, PID pid) {
    return pid == 0 || !fakeTable.answersForOnePid || p.pid == pid;
}

// The second fixed part is the end record. This sum must match the steps write_records takes, or
// its size check no longer protects the buffer.
std::size_t needed_size(PID pid) {
    std::size_t size = sizeof(QSPTRREC) + sizeof(QSPREC);
    for (const FakeProcess& p : fakeTable.processes) {
        if (reported(p, pid)) size += sizeof(QSPREC) + p.threads * sizeof(QSTREC);
    }
    return size;
}

APIRET write_records(PVOID buffer, ULONG size, PID pid = 0) {
    // Counted before any failure is returned, so failed and too small calls show up in the
    // counters as well.
    ++fakeTable.serviceCalls;
    fakeTable.sizesOffered.push_back(size);
    if (fakeTable.serviceError != 0) return fakeTable.serviceError;
    if (needed_size(pid) > size) {
        ULONG left[2] = {fakeTable.untagged ? 0 : QS_SIZE_NEEDED_TAG,
                         static_cast<ULONG>(needed_size(pid))};
        if (fakeTable.leavesNeededSize) std::memcpy(buffer, left, sizeof left);
        return ERROR_BUFFER_OVERFLOW;
    }
    auto* bytes = static_cast<BYTE*>(buffer);
    auto* head = reinterpret_cast<QSPTRREC*>(bytes);
    BYTE* at = bytes + sizeof(QSPTRREC);
    head->pProcRec = reinterpret_cast<QSPREC*>(at);
    for (std::size_t i = 0; i < fakeTable.processes.size(); ++i) {
        const FakeProcess& p = fakeTable.processes[i];
        if (!reported(p, pid)) continue;
        QSPREC rec{};
        rec.RecType = QS_RECTYPE_PROCESS;
        // The record holds 16-bit ids: 70000 is reported as 4464.
        rec.pid = p.pid & 0xFFFF;
        rec.ppid = p.ppid & 0xFFFF;
        rec.type = p.type;
        // One more than the index in the whole table, even when other processes are filtered out,
        // so that 0 stays an invalid handle.
        rec.hMte = static_cast<USHORT>(i + 1);
        rec.cTCB = p.threads;
        // The thread records lie right behind their process record; their space is skipped but not
        // filled.
        rec.pThrdRec = reinterpret_cast<QSTREC*>(at + sizeof(QSPREC));
        std::memcpy(at, &rec, sizeof rec);
        at += sizeof(QSPREC) + p.threads * sizeof(QSTREC);
    }
    QSPREC end{};
    end.RecType = QS_RECTYPE_END;
    std::memcpy(at, &end, sizeof end);
    return NO_ERROR;
}

APIRET sys_state(ULONG, ULONG, PID pid, TID, PVOID buffer, ULONG size) {
    fakeTable.pidsAsked.push_back(pid);
    return write_records(buffer, size, pid);
}

USHORT proc_status16(PVOID buffer, USHORT size) {
    return static_cast<USHORT>(write_records(buffer, size));
}

APIRET module_handle(PCSZ name, PHMODULE handle) {
    ++fakeTable.handleQueries;
    if (fakeTable.moduleHandleError != 0) return fakeTable.moduleHandleError;
    if (std::strcmp(name, "DOSCALLS") != 0) return ERROR_MOD_NOT_FOUND;
    *handle = 0xD05;
    return NO_ERROR;
}

APIRET proc_addr(HMODULE, ULONG ordinal, PCSZ, PFN* pfn) {
    if (ordinal == ORD_DOSQUERYSYSSTATE && !fakeTable.only16BitService) {
        *pfn = reinterpret_cast<PFN>(sys_state);
        return NO_ERROR;
    }
    if (ordinal == ORD_DOSQPROCSTATUS16) {
        *pfn = reinterpret_cast<PFN>(proc_status16);
        return NO_ERROR;
    }
    return ERROR_INVALID_ORDINAL;
}

APIRET module_name(HMODULE handle, ULONG size, PCHAR name) {
    if (handle == 0 || handle > fakeTable.processes.size()) return ERROR_INVALID_HANDLE;
    const char* module = fakeTable.processes[handle - 1].module;
    if (module == nullptr) return ERROR_INVALID_HANDLE;
    if (std::strlen(module) >= size) return ERROR_BAD_LENGTH;
    std::strcpy(name, module);
    return NO_ERROR;
}

APIRET info_blocks(PTIB* tib, PPIB* pib) {
    // Static because the caller gets pointers to these blocks and reads them after the call has
    // returned.
    static TIB threadBlock{};
    static PIB processBlock{};
    if (fakeTable.selfPid == 0) return ERROR_INVALID_PARAMETER;
    processBlock.pib_ulpid = fakeTable.selfPid;
    *tib = &threadBlock;
    *pib = &processBlock;
    return NO_ERROR;
}

const PlatformBackend kFake = {.name = "fake processes",
                               .getInfoBlocks = info_blocks,
                               .queryModuleName = module_name,
                               .queryModuleHandle = module_handle,
                               .queryProcAddr = proc_addr};

}  // namespace

// Clears the whole table, so a test fills in its processes and failures after this call.
void install_fake_processes() {
    fakeTable = FakeProcessTable{};
    platform_set_backend(&kFake);
}
