// Lookups by executable and pid, and the climb to the own session's owner.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fake_processes.h"
#include "proc/program_lookup.h"
#include "proc/session_discovery.h"

namespace {

// Checks the comparison of names, the lookups by name and pid in a snapshot, and the climb from a
// process through its parents to one that owns a switch list entry. Tests fill fakeTable after
// install_fake_processes and then create or open a snapshot, so the lookups see the processes as
// status records with 16-bit ids. The Lookup fixture shares one table of six processes and cleans
// up after itself; the session tests outside it install their own table, free their snapshot and
// remove the backend themselves.
struct NameCase {
    const char* module;
    const char* name;
    bool tail;   // tail_compare: the shorter is the tail of the longer
    bool whole;  // exename_matches: the whole path, or its end from a component on
};

class Names : public testing::TestWithParam<NameCase> {};

TEST_P(Names, TailAndWholeName) {
    const NameCase& c = GetParam();
    EXPECT_EQ(tail_compare(c.module, c.name) == 0, c.tail) << c.module << " / " << c.name;
    EXPECT_EQ(exename_matches(c.module, c.name), c.whole) << c.module << " / " << c.name;
}

// CMD.EXE is the tail of D:\TOOLS\XCMD.EXE, but an X stands before it instead of a separator, so
// it is no whole name. Case and the kind of slash must agree. The tail test works both ways, so a
// name longer than the module can pass it, and the empty name is a tail of anything but never a
// whole match here.
INSTANTIATE_TEST_SUITE_P(
    Modules, Names,
    testing::Values(NameCase{"E:\\OS2\\CMD.EXE", "CMD.EXE", true, true},
                    NameCase{"D:\\TOOLS\\XCMD.EXE", "CMD.EXE", true, false},
                    NameCase{"D:\\TOOLS\\XCMD.EXE", "\\OS2\\CMD.EXE", false, false},
                    NameCase{"E:\\OS2\\CMD.EXE", "\\OS2\\CMD.EXE", true, true},
                    NameCase{"E:\\OS2\\CMD.EXE", "/OS2\\CMD.EXE", false, false},
                    NameCase{"E:\\OS2\\CMD.EXE", "E:\\OS2\\CMD.EXE", true, true},
                    NameCase{"E:\\OS2\\CMD.EXE", "XE:\\OS2\\CMD.EXE", true, false},
                    NameCase{"E:\\OS2\\CMD.EXE", "CMD", false, false},
                    NameCase{"E:\\os2\\cmd.exe", "CMD.EXE", false, false},
                    NameCase{"E:\\OS2\\CMD.EX\xC9", "CMD.EX\xC9", true, true},
                    NameCase{"CMD.EXE", "CMD.EXE", true, true},
                    NameCase{"/USR/BIN/BASH", "SH", true, false},
                    NameCase{"/USR/BIN/XVFB", "B", true, false},
                    NameCase{"/USR/BIN/BASH", "BIN/BASH", true, true},
                    NameCase{"/USR/BIN/BASH", "N/BASH", true, false},
                    NameCase{"/SBIN/INIT", "/INIT", true, true},
                    NameCase{"/USR/BIN/BASH", "", true, false}));

TEST(Tail, DifferenceIsNameByteMinusModuleByte) {
    // The comparison runs from the end, so the last bytes B and C decide and the result is 1.
    EXPECT_EQ(tail_compare("A:\\B", "C"), 'C' - 'B');
    // Bytes count as unsigned: 16 - 240 gives -224, where signed chars would give 32 and turn the
    // sign around.
    EXPECT_EQ(tail_compare("A:\\\xF0", "\x10"), 0x10 - 0xF0);
}

class Lookup : public testing::Test {
protected:
    void SetUp() override {
        install_fake_processes();
        // The rows hold the special cases: 41 has no module name that can be queried, 42 has a
        // type above 8 bits, 43 has a name that merely ends in VIEW.EXE, and 70000 does not fit
        // into 16 bits.
        fakeTable.processes = {
            {18, 1, 2, "C:\\OS2\\CMD.EXE", 1}, {40, 18, 3, "D:\\VIEW.EXE", 2},
            {41, 18, 3, nullptr, 0},           {42, 1, 0x102, "D:\\VIEW.EXE", 0},
            {43, 1, 3, "E:\\XVIEW.EXE", 1},    {70000, 1, 3, "F:\\BIG.EXE", 0},
        };
        ASSERT_EQ(proc_snapshot_create(&snapshot_), 0u);
    }
    void TearDown() override {
        proc_snapshot_free(snapshot_);
        platform_set_backend(nullptr);
    }
    ProcessSnapshot* snapshot_ = nullptr;
};

TEST_F(Lookup, OccurrencesInSnapshotOrder) {
    // E:\XVIEW.EXE runs another program.
    ULONG pids[] = {40, 42};
    // The occurrence number counts from 0, and process 41 without a name is passed over.
    for (ULONG n = 0; n < 2; ++n) {
        ULONG pid = 0;
        ASSERT_EQ(find_program_by_exename(snapshot_, "VIEW.EXE", n, &pid, nullptr, nullptr), 0u);
        EXPECT_EQ(pid, pids[n]);
    }
    ULONG untouched = 77;
    // Only two processes match, so occurrence 2 gives the not found code and leaves the caller's
    // pid as it was.
    EXPECT_EQ(find_program_by_exename(snapshot_, "VIEW.EXE", 2, &untouched, nullptr, nullptr), 2u);
    EXPECT_EQ(untouched, 77u);
}

TEST_F(Lookup, NextInstanceContinuesAfterTheLast) {
    // A null position starts at the first record, and each hit moves it on. The position itself is
    // required: passing no pointer to it is refused with 87.
    const QSPREC* at = nullptr;
    std::vector<ULONG> pids;
    ULONG pid = 0;
    while (find_next_program(snapshot_, "VIEW.EXE", &at, &pid, nullptr, nullptr) == NO_ERROR) {
        pids.push_back(pid);
    }
    EXPECT_EQ(pids, (std::vector<ULONG>{40, 42}));
    EXPECT_EQ(find_next_program(snapshot_, "VIEW.EXE", nullptr, &pid, nullptr, nullptr), 87u);
}

TEST_F(Lookup, ReportsParentAndLow8BitsOfTheType) {
    ULONG pid = 0;
    ULONG parent = 0;
    BYTE type = 0;
    // Occurrence 1 is process 42, whose type 0x102 is cut to 2.
    ASSERT_EQ(find_program_by_exename(snapshot_, "VIEW.EXE", 1, &pid, &parent, &type), 0u);
    EXPECT_EQ(parent, 1u);
    EXPECT_EQ(type, 2);
}

TEST_F(Lookup, RefusesEmptyNameAndNullSnapshot) {
    EXPECT_EQ(find_program_by_exename(snapshot_, "", 0, nullptr, nullptr, nullptr), 87u);
    EXPECT_EQ(find_program_by_exename(snapshot_, nullptr, 0, nullptr, nullptr, nullptr), 87u);
    EXPECT_EQ(find_program_by_exename(nullptr, "X", 0, nullptr, nullptr, nullptr), 87u);
    // Pid 0 is refused as an argument, not reported as a process that was not found.
    EXPECT_EQ(find_process_by_pid(snapshot_, 0, nullptr), 87u);
    EXPECT_EQ(find_process_by_pid(nullptr, 18, nullptr), 87u);
}

TEST_F(Lookup, ByPidHoldsSixteenBitIds) {
    ProcessEntry entry{};
    ASSERT_EQ(find_process_by_pid(snapshot_, 40, &entry), 0u);
    EXPECT_EQ(entry.parentPid, 18u);
    // The snapshot knows this process as 70000 - 65536 = 4464, so the full id finds nothing while
    // the cut one does.
    EXPECT_EQ(find_process_by_pid(snapshot_, 70000, nullptr), 2u);
    EXPECT_EQ(find_process_by_pid(snapshot_, 70000 & 0xFFFF, nullptr), 0u);
    EXPECT_EQ(find_process_by_pid(snapshot_, 99, nullptr), 2u);
}

SWENTRY entry_of(ULONG pid) {
    SWENTRY e{};
    e.swctl.idProcess = pid;
    return e;
}

TEST_F(Lookup, SessionOwnerUpTheChain) {
    std::vector<SWENTRY> list = {entry_of(5), entry_of(18), entry_of(18)};
    // The start owns an entry: no snapshot needed, even for an unknown id.
    EXPECT_EQ(find_session_pid(snapshot_, 5, list.data(), 3), 5u);
    // The parent of 40 owns one.
    EXPECT_EQ(find_session_pid(snapshot_, 40, list.data(), 3), 18u);
    // 42's parent is 1, which owns none, and 1 is not in the snapshot.
    EXPECT_EQ(find_session_pid(snapshot_, 42, list.data(), 3), 0u);
    // An unknown start that owns nothing.
    EXPECT_EQ(find_session_pid(snapshot_, 99, list.data(), 3), 0u);
    // An empty list may be null; then nobody owns an entry and the result is 0.
    EXPECT_EQ(find_session_pid(snapshot_, 40, nullptr, 0), 0u);
}

TEST_F(Lookup, SessionOfAMultiplexerIsTheWindowOfWindowId) {
    // Neither 42 nor its parent 1 owns an entry, so the result for 42 rests on WINDOWID alone. It
    // is compared with the window handles, and the pid of the matching entry is the answer.
    std::vector<SWENTRY> list = {entry_of(5), entry_of(18)};
    list[0].swctl.hwnd = 0x1200004;
    list[1].swctl.hwnd = 0x1400004;
    struct Case {
        const char* windowId;
        ULONG owner;
    };
    const Case cases[] = {
        {"20971524", 18},  // 0x1400004: the terminal the multiplexer's client runs in
        {"20971525", 0},   // no such window (the terminal has closed)
        {"0x1400004", 0},  // WINDOWID is decimal
        {"", 0},
    };
    for (const Case& c : cases) {
        setenv("WINDOWID", c.windowId, 1);
        // 42's chain ends at 1 without an owner.
        EXPECT_EQ(find_session_pid(snapshot_, 42, list.data(), 2), c.owner) << c.windowId;
    }
    // The parent chain comes first.
    setenv("WINDOWID", "20971524", 1);
    // WINDOWID names the window of 18 here, yet 5 owns an entry itself and wins.
    EXPECT_EQ(find_session_pid(snapshot_, 5, list.data(), 2), 5u);
    // The environment belongs to the whole test process, so the variable must not stay behind for
    // later tests.
    unsetenv("WINDOWID");
}

TEST(SessionCycle, ParentsThatLoopEndTheWalk) {
    install_fake_processes();
    // The parents run 10, 11, 12 and back to 10, and none owns an entry. A climb that stopped only
    // at an owner or a missing parent would never return.
    fakeTable.processes = {{10, 11, 2, "A", 0}, {11, 12, 2, "B", 0}, {12, 10, 2, "C", 0}};
    ProcessSnapshot* snapshot = nullptr;
    ASSERT_EQ(proc_snapshot_create(&snapshot), 0u);
    std::vector<SWENTRY> list = {entry_of(99)};
    EXPECT_EQ(find_session_pid(snapshot, 10, list.data(), 1), 0u);
    proc_snapshot_free(snapshot);
    platform_set_backend(nullptr);
}

// The own session from an opened snapshot: only the processes of the chain
// are asked for, each once, however many run.
TEST(SessionChain, OpenedSnapshotAsksForTheChainOnly) {
    install_fake_processes();
    fakeTable.answersForOnePid = true;
    fakeTable.selfPid = 300;
    // Each process is the child of the one numbered just below it, so the climb from 300 goes to
    // 299, 298 and then 297.
    for (ULONG pid = 1; pid <= 500; ++pid) fakeTable.processes.push_back({pid, pid - 1, 2, "X", 1});
    ProcessSnapshot* snapshot = nullptr;
    ASSERT_EQ(proc_snapshot_open(&snapshot), 0u);
    std::vector<SWENTRY> list = {entry_of(297)};
    EXPECT_EQ(find_session_pid(snapshot, 300, list.data(), 1), 297u);
    EXPECT_EQ(find_text_session_owner(snapshot, 299, list.data(), 1), 297u);
    // 297 is missing from the list because owning an entry is checked before the process is looked
    // up. The second search, from 299, adds no request since 299 and 298 are already held.
    EXPECT_EQ(fakeTable.pidsAsked, (std::vector<ULONG>{300, 299, 298}));
    proc_snapshot_free(snapshot);
    platform_set_backend(nullptr);
}

}  // namespace
