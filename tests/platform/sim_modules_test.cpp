// Module handles: the tool's own, those of the simulated processes (shared
// per path, valid while the path is in use, stable across file changes), and
// the system modules DosLoadModule can load.
#include <unistd.h>

#include <climits>
#include <cstring>
#include <vector>

#include "platform/os2.h"
#include "sim_fixture.h"

namespace {

// The module handles of the processes, in the order the service reports them.
std::vector<USHORT> module_handles() {
    HMODULE doscalls = 0;
    PFN fn = nullptr;
    DosQueryModuleHandle("DOSCALLS", &doscalls);
    DosQueryProcAddr(doscalls, ORD_DOSQUERYSYSSTATE, nullptr, &fn);
    std::vector<BYTE> buf(16384);
    reinterpret_cast<PFN_DOSQUERYSYSSTATE>(fn)(0x17, 0, 0, 0, buf.data(), 16384);
    // The records are copied out of the byte buffer before use, because nothing guarantees that
    // they are aligned for their types.
    QSPTRREC head;
    std::memcpy(&head, buf.data(), sizeof head);
    std::vector<USHORT> out;
    auto* p = reinterpret_cast<const BYTE*>(head.pProcRec);
    for (;;) {
        QSPREC r;
        std::memcpy(&r, p, sizeof r);
        // The record type comes first: the end record closes the list, and its other fields are
        // not to be followed.
        if (r.RecType == QS_RECTYPE_END) return out;
        out.push_back(r.hMte);
        // The thread records of a process lie side by side, and the next process record follows
        // the last of them. With no threads the next record starts at pThrdRec itself, so that
        // pointer matters even when the count is 0, as in the tests below.
        p = reinterpret_cast<const BYTE*>(r.pThrdRec) + r.cTCB * sizeof(QSTREC);
    }
}

std::string module_name(HMODULE h, APIRET* rc) {
    // The buffer starts out empty, so a failed call that writes nothing yields an empty string.
    char name[260] = "";
    *rc = DosQueryModuleName(h, sizeof name, name);
    return name;
}

}  // namespace

using SimModulesTest = SimTest;

TEST_F(SimModulesTest, SharedModuleStaysValidWhileAnyProcessRunsIt) {
    start(R"({"processes": [
        {"pid": 10, "module": "E:\\APPS\\EDIT.EXE", "threads": 0},
        {"pid": 11, "module": "E:\\APPS\\EDIT.EXE", "threads": 0},
        {"pid": 12, "module": "E:\\APPS\\VIEW.EXE", "threads": 0}]})");
    std::vector<USHORT> h = module_handles();
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[0], h[1]);
    EXPECT_NE(h[0], h[2]);

    APIRET rc = 0;
    ASSERT_EQ(DosKillProcess(DKP_PROCESS, 10), NO_ERROR);
    // Process 11 still runs the same path, so the end of process 10 must not take the handle away.
    EXPECT_EQ(module_name(h[0], &rc), "E:\\APPS\\EDIT.EXE");
    EXPECT_EQ(rc, NO_ERROR);
    ASSERT_EQ(DosKillProcess(DKP_PROCESS, 11), NO_ERROR);
    module_name(h[0], &rc);
    EXPECT_EQ(rc, ERROR_INVALID_HANDLE);
    EXPECT_EQ(module_name(h[2], &rc), "E:\\APPS\\VIEW.EXE");

    // Another instance started from outside: the same handle names it again.
    platform_finish();
    Json doc = file();
    doc["processes"].push_back(
        Json::parse(R"({"pid": 30, "module": "E:\\APPS\\EDIT.EXE", "threads": 0})"));
    // After the two kills the file holds only process 12, which is erased here. That leaves
    // process 30 alone, so the path of VIEW.EXE is no longer in use and its handle must turn
    // invalid.
    doc["processes"].erase(doc["processes"].begin());
    write_external(doc);
    // No process ran EDIT.EXE in between, yet the old number comes back: a handle belongs to its
    // path and is not given to another one.
    EXPECT_EQ(module_handles(), std::vector<USHORT>{h[0]});
    EXPECT_EQ(module_name(h[0], &rc), "E:\\APPS\\EDIT.EXE");
    module_name(h[2], &rc);
    EXPECT_EQ(rc, ERROR_INVALID_HANDLE);
}

TEST_F(SimModulesTest, OwnModuleNamesTheRunningBinary) {
    start("{}");
    PPIB pib = nullptr;
    DosGetInfoBlocks(nullptr, &pib);
    char exe[PATH_MAX] = "";
    // readlink does not terminate its result, so one byte is held back and the zero from the
    // initialiser ends the string.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    APIRET rc = 0;
    EXPECT_EQ(module_name(pib->pib_hmte, &rc), exe);
    char small[4];
    EXPECT_EQ(DosQueryModuleName(pib->pib_hmte, sizeof small, small), ERROR_BAD_LENGTH);
    EXPECT_EQ(DosQueryModuleName(0x4242, sizeof exe, exe), ERROR_INVALID_HANDLE);
}

TEST_F(SimModulesTest, LoadsOnlyListedSystemModules) {
    start(R"({"system": {"modules": ["SECURIT2"]}})");
    HMODULE h = 0;
    char object[9] = "";
    // The name is matched without regard to case, but the event below keeps the caller's spelling.
    ASSERT_EQ(DosLoadModule(object, sizeof object, "securit2", &h), NO_ERROR);
    EXPECT_NE(h, 0u);
    EXPECT_EQ(DosFreeModule(h), NO_ERROR);
    // One free ends the handle. This second, failing call leaves no event, which is why the list
    // below has a single DosFreeModule.
    EXPECT_EQ(DosFreeModule(h), ERROR_INVALID_HANDLE);

    EXPECT_EQ(DosLoadModule(object, sizeof object, "NOSUCHMODULE", &h), ERROR_FILE_NOT_FOUND);
    // The buffer holds 9 bytes, so the name of the module at fault is cut to 8 characters and the
    // terminating zero.
    EXPECT_STREQ(object, "NOSUCHMO");

    Json events = finish_events();
    EXPECT_EQ(events, Json::parse(R"([
        {"call": "DosLoadModule", "by": 64, "name": "securit2", "rc": 0},
        {"call": "DosFreeModule", "by": 64, "name": "securit2"},
        {"call": "DosLoadModule", "by": 64, "name": "NOSUCHMODULE", "rc": 2}])"));
}
