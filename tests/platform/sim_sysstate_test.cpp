// The process-status service: finding its entry points, the record layout it
// writes, and its failures.
#include <cstring>
#include <vector>

#include "platform/os2.h"
#include "sim_fixture.h"

namespace {

// Starts the simulator from small JSON texts and queries its process-status service through entry
// points looked up by ordinal. The helpers build on each other: one resolves an ordinal in
// doscalls, the next calls the resolved function on a byte buffer, and the walk follows the
// pointers inside the filled buffer. A walk therefore needs a successful query first, and the
// buffer must not be resized or freed in between, because its records point into it.
APIRET proc_addr(ULONG ordinal, PFN* fn) {
    HMODULE doscalls = 0;
    APIRET rc = DosQueryModuleHandle("doscalls", &doscalls);
    return rc != NO_ERROR ? rc : DosQueryProcAddr(doscalls, ordinal, nullptr, fn);
}

APIRET query32(std::vector<BYTE>& buf) {
    PFN fn = nullptr;
    // A failed lookup returns its own code and the service is not called, so a test sees either
    // the lookup's error or the service's.
    if (APIRET rc = proc_addr(ORD_DOSQUERYSYSSTATE, &fn)) return rc;
    return reinterpret_cast<PFN_DOSQUERYSYSSTATE>(fn)(0x17, 0, 0, 0, buf.data(),
                                                      static_cast<ULONG>(buf.size()));
}

QSPREC record_at(const BYTE* p) {
    QSPREC r;
    // Copying the bytes avoids reading through a pointer that may not be aligned for QSPREC.
    std::memcpy(&r, p, sizeof r);
    return r;
}

// Walks the buffer as the program does; the process records in order.
std::vector<QSPREC> walk(const std::vector<BYTE>& buf) {
    QSPTRREC head;
    std::memcpy(&head, buf.data(), sizeof head);
    std::vector<QSPREC> out;
    const BYTE* p = reinterpret_cast<const BYTE*>(head.pProcRec);
    // Only the end record stops the loop, not the buffer's size, so the buffer must hold a
    // complete set of records.
    for (QSPREC r = record_at(p); r.RecType != QS_RECTYPE_END; r = record_at(p)) {
        EXPECT_EQ(r.RecType, QS_RECTYPE_PROCESS);
        EXPECT_EQ(reinterpret_cast<const BYTE*>(r.pThrdRec), p + sizeof(QSPREC));
        out.push_back(r);
        // The next process record follows the threads: with cTCB 2 it lies two QSTREC past
        // pThrdRec, with 0 it is at pThrdRec itself.
        p = reinterpret_cast<const BYTE*>(r.pThrdRec) + r.cTCB * sizeof(QSTREC);
    }
    return out;
}

const char* kThree = R"({"processes": [
    {"pid": "0x12", "ppid": 1, "type": 2, "module": "C:\\OS2\\CMD.EXE", "threads": 2},
    {"pid": 7, "ppid": "0x12", "type": 3, "module": null, "threads": 0},
    {"pid": 8, "module": "C:\\OS2\\CMD.EXE"}]})";

// Header, three process records with 2 + 0 + 1 threads, and the end record.
constexpr std::size_t kThreeSize = sizeof(QSPTRREC) + 4 * sizeof(QSPREC) + 3 * sizeof(QSTREC);

}  // namespace

using SimSysStateTest = SimTest;

TEST_F(SimSysStateTest, WritesProcessRecordsFollowedByTheirThreads) {
    start(kThree);
    // Exactly the needed size, so this also shows that a buffer without a spare byte is accepted.
    std::vector<BYTE> buf(kThreeSize);
    ASSERT_EQ(query32(buf), NO_ERROR);
    std::vector<QSPREC> recs = walk(buf);
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0].pid, 0x12u);
    EXPECT_EQ(recs[0].ppid, 1u);
    EXPECT_EQ(recs[0].type, 2u);
    EXPECT_EQ(recs[0].cTCB, 2);
    EXPECT_EQ(recs[1].pid, 7u);
    EXPECT_EQ(recs[1].ppid, 0x12u);
    EXPECT_EQ(recs[1].cTCB, 0);
    // A null module is reported as handle 0.
    EXPECT_EQ(recs[1].hMte, 0);
    EXPECT_EQ(recs[2].cTCB, 1);
    EXPECT_NE(recs[0].hMte, 0);
    // Processes running the same module path share one handle.
    EXPECT_EQ(recs[0].hMte, recs[2].hMte);

    char name[260];
    ASSERT_EQ(DosQueryModuleName(recs[0].hMte, sizeof name, name), NO_ERROR);
    EXPECT_STREQ(name, "C:\\OS2\\CMD.EXE");
}

TEST_F(SimSysStateTest, TooSmallABufferGives111AndStaysUntouched) {
    start(kThree);
    // One byte short, and filled with 0xEE so that even a partial write would show.
    std::vector<BYTE> buf(kThreeSize - 1, 0xEE);
    EXPECT_EQ(query32(buf), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(buf, std::vector<BYTE>(kThreeSize - 1, 0xEE));

    PFN fn = nullptr;
    ASSERT_EQ(proc_addr(ORD_DOSQPROCSTATUS16, &fn), NO_ERROR);
    auto service16 = reinterpret_cast<PFN_DOSQPROCSTATUS16>(fn);
    EXPECT_EQ(service16(buf.data(), static_cast<USHORT>(buf.size())), ERROR_BUFFER_OVERFLOW);
    buf.resize(kThreeSize);
    EXPECT_EQ(service16(buf.data(), static_cast<USHORT>(buf.size())), NO_ERROR);
    EXPECT_EQ(walk(buf).size(), 3u);
}

TEST_F(SimSysStateTest, EntryPointsFollowTheServiceSetting) {
    struct Case {
        const char* service;
        APIRET rc368, rc154;
    };
    // "32" offers both ordinals, "16" only the 16-bit one, and "none" neither.
    for (Case c : {Case{"32", NO_ERROR, NO_ERROR}, Case{"16", ERROR_INVALID_ORDINAL, NO_ERROR},
                   Case{"none", ERROR_INVALID_ORDINAL, ERROR_INVALID_ORDINAL}}) {
        SCOPED_TRACE(c.service);
        start(std::string(R"({"system": {"sysStateService": ")") + c.service + "\"}}");
        PFN fn = nullptr;
        EXPECT_EQ(proc_addr(ORD_DOSQUERYSYSSTATE, &fn), c.rc368);
        EXPECT_EQ(proc_addr(ORD_DOSQPROCSTATUS16, &fn), c.rc154);
    }
    HMODULE h = 0;
    EXPECT_EQ(DosQueryModuleHandle("PMWIN", &h), ERROR_MOD_NOT_FOUND);
}

TEST_F(SimSysStateTest, ServiceErrorIsReturnedByBothEntryPoints) {
    start(R"({"system": {"sysStateError": 87}})");
    std::vector<BYTE> buf(4096);
    EXPECT_EQ(query32(buf), ERROR_INVALID_PARAMETER);
    PFN fn = nullptr;
    // The configured error belongs to the service call; looking up the entry point still succeeds.
    ASSERT_EQ(proc_addr(ORD_DOSQPROCSTATUS16, &fn), NO_ERROR);
    EXPECT_EQ(reinterpret_cast<PFN_DOSQPROCSTATUS16>(fn)(buf.data(), 4096), 87);
}
