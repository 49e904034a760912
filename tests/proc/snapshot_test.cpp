// The process status snapshot: growth, failures, and the walk of its records.
#include "proc/process_snapshot.h"

#include <gtest/gtest.h>

#include "fake_processes.h"
#include "proc/program_lookup.h"

namespace {

// Checks how the snapshot's buffer grows until the status records fit, what remains after a failed
// call, and how the records are walked. A test describes processes or failures in the shared fake
// table, takes or refreshes a snapshot, and compares the pids walked or the sizes offered to the
// service. The fixture resets the table before each test and frees a snapshot that is still set
// afterwards, so a test that frees its own must clear the pointer.
class Snapshot : public testing::Test {
protected:
    void SetUp() override { install_fake_processes(); }
    void TearDown() override {
        if (snapshot_ != nullptr) proc_snapshot_free(snapshot_);
        platform_set_backend(nullptr);
    }
    ProcessSnapshot* snapshot_ = nullptr;
};

std::vector<ULONG> walk_pids(const ProcessSnapshot* s) {
    std::vector<ULONG> pids;
    // Each step needs the record before it, as its thread count decides where the next one starts;
    // null ends the walk.
    for (const QSPREC* r = snapshot_first(s); r != nullptr; r = snapshot_next(s, r)) {
        pids.push_back(r->pid);
    }
    return pids;
}

TEST_F(Snapshot, WalksRecordsPastTheirThreads) {
    // Thread counts of 0, 3 and 1 make the distance between records differ, so a walk with a fixed
    // step would fail.
    fakeTable.processes = {{1, 0, 0, "A", 0}, {7, 1, 2, "B", 3}, {9, 7, 3, "C", 1}};
    ASSERT_EQ(proc_snapshot_create(&snapshot_), 0u);
    EXPECT_EQ(walk_pids(snapshot_), (std::vector<ULONG>{1, 7, 9}));
    EXPECT_EQ(snapshot_->bufferSize, kSnapshotSizeStep);
}

TEST_F(Snapshot, GrowsInStepsAndKeepsTheGrownSize) {
    // 700 processes with two threads each need between 48 and 64 KiB.
    for (ULONG pid = 1; pid <= 700; ++pid) fakeTable.processes.push_back({pid, 1, 3, "X", 2});
    ASSERT_EQ(proc_snapshot_create(&snapshot_), 0u);
    EXPECT_EQ(snapshot_->bufferSize, 4 * kSnapshotSizeStep);
    EXPECT_EQ(fakeTable.sizesOffered, (std::vector<ULONG>{16384, 32768, 49152, 65536}));
    EXPECT_EQ(walk_pids(snapshot_).size(), 700u);
    fakeTable.processes.resize(2);
    ASSERT_EQ(proc_snapshot_refresh(snapshot_), 0u);
    EXPECT_EQ(snapshot_->bufferSize, 4 * kSnapshotSizeStep);
    EXPECT_EQ(fakeTable.sizesOffered.back(), 65536u);
}

// A service that says what it needs is asked again once, with the steps of
// 16 KiB that cover it.
TEST_F(Snapshot, GrowsAtOnceToTheSizeTheServiceAsksFor) {
    fakeTable.leavesNeededSize = true;
    for (ULONG pid = 1; pid <= 700; ++pid) fakeTable.processes.push_back({pid, 1, 3, "X", 2});
    ASSERT_EQ(proc_snapshot_create(&snapshot_), 0u);
    // The need lies above 48 KiB, so it is rounded up to 65536 and the steps between are skipped.
    EXPECT_EQ(fakeTable.sizesOffered, (std::vector<ULONG>{16384, 65536}));
    EXPECT_EQ(walk_pids(snapshot_).size(), 700u);
}

// Without the tag the first bytes are no size (OS/2's service may leave part
// of its records there).
TEST_F(Snapshot, UntaggedBytesAreNoSize) {
    for (ULONG pid = 1; pid <= 700; ++pid) fakeTable.processes.push_back({pid, 1, 3, "X", 2});
    fakeTable.leavesNeededSize = true;
    // The needed size is still written, but with 0 in place of the tag, so growth has to go step
    // by step.
    fakeTable.untagged = true;
    ASSERT_EQ(proc_snapshot_create(&snapshot_), 0u);
    EXPECT_EQ(fakeTable.sizesOffered, (std::vector<ULONG>{16384, 32768, 49152, 65536}));
}

TEST_F(Snapshot, FailedFirstPictureStillHandsOverTheObject) {
    fakeTable.serviceError = 5;
    EXPECT_EQ(proc_snapshot_create(&snapshot_), 5u);
    // The object exists despite the error, so the caller still has to free it.
    ASSERT_NE(snapshot_, nullptr);
    EXPECT_EQ(snapshot_->buffer, nullptr);
    EXPECT_EQ(snapshot_first(snapshot_), nullptr);
    EXPECT_EQ(proc_snapshot_free(snapshot_), 0u);
    // Already freed above; TearDown would otherwise free it again.
    snapshot_ = nullptr;
}

TEST_F(Snapshot, FailedRefreshKeepsThePreviousPicture) {
    fakeTable.processes = {{4, 1, 3, "A", 1}};
    ASSERT_EQ(proc_snapshot_create(&snapshot_), 0u);
    fakeTable.processes.push_back({5, 1, 3, "B", 1});
    fakeTable.serviceError = 31;
    EXPECT_EQ(proc_snapshot_refresh(snapshot_), 31u);
    // The table now has two processes, so seeing only 4 proves that the old records are still
    // there.
    EXPECT_EQ(walk_pids(snapshot_), (std::vector<ULONG>{4}));
}

TEST_F(Snapshot, NullArgumentsAreRefused) {
    EXPECT_EQ(proc_snapshot_create(nullptr), 87u);
    EXPECT_EQ(proc_snapshot_refresh(nullptr), 87u);
    EXPECT_EQ(proc_snapshot_free(nullptr), 87u);
}

TEST_F(Snapshot, EntryIsClearedAndFilled) {
    QSPREC record{};
    record.pid = 0x1234;
    record.ppid = 0x22;
    record.type = 2;
    ProcessEntry entry{99, 99, 99, 99};
    proc_entry_fill(&record, &entry);
    EXPECT_EQ(entry.pid, 0x1234u);
    EXPECT_EQ(entry.parentPid, 0x22u);
    EXPECT_EQ(entry.type, 2u);
}

// Opened, the snapshot asks for each process looked up by id alone, once,
// until a walk takes the picture of every process.
TEST_F(Snapshot, OpenedAsksForProcessesAloneUntilAWalk) {
    fakeTable.answersForOnePid = true;
    fakeTable.selfPid = 9;
    fakeTable.processes = {{1, 0, 0, "A", 0}, {7, 1, 2, "B", 3}, {9, 7, 3, "C", 1}};
    ASSERT_EQ(proc_snapshot_open(&snapshot_), 0u);
    EXPECT_EQ(snapshot_->buffer, nullptr);
    ProcessEntry entry;
    ASSERT_EQ(find_process_by_pid(snapshot_, 7, &entry), 0u);
    EXPECT_EQ(entry.parentPid, 1u);
    EXPECT_EQ(entry.type, 2u);
    EXPECT_EQ(find_process_by_pid(snapshot_, 9, &entry), 0u);
    EXPECT_EQ(find_process_by_pid(snapshot_, 5, &entry), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(find_process_by_pid(snapshot_, 7, &entry), 0u);
    EXPECT_EQ(fakeTable.pidsAsked, (std::vector<ULONG>{9, 7, 5}));
    // Taken again, the processes are asked for afresh.
    ASSERT_EQ(proc_snapshot_refresh(snapshot_), 0u);
    EXPECT_EQ(find_process_by_pid(snapshot_, 7, &entry), 0u);
    EXPECT_EQ(fakeTable.pidsAsked.back(), 7u);
    EXPECT_EQ(walk_pids(snapshot_), (std::vector<ULONG>{1, 7, 9}));
    EXPECT_EQ(fakeTable.pidsAsked.back(), 0u);
    // With the picture there, a lookup asks nothing more.
    std::size_t asked = fakeTable.pidsAsked.size();
    EXPECT_EQ(find_process_by_pid(snapshot_, 1, &entry), 0u);
    EXPECT_EQ(find_process_by_pid(snapshot_, 5, &entry), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(fakeTable.pidsAsked.size(), asked);
}

struct OpenCase {
    const char* name;
    bool answersForOnePid;
    APIRET serviceError;
    ULONG selfPid;
    APIRET rc;
    bool picture;  // the picture of every process is taken at once
};

class Open : public testing::TestWithParam<OpenCase> {};

// The service is asked at once, so that its failure is reported at once;
// without the tool's own id the picture of every process is taken then.
TEST_P(Open, AsksTheServiceAtOnce) {
    const OpenCase& c = GetParam();
    install_fake_processes();
    fakeTable.answersForOnePid = c.answersForOnePid;
    fakeTable.serviceError = c.serviceError;
    fakeTable.selfPid = c.selfPid;
    fakeTable.processes = {{4, 1, 3, "A", 1}};
    ProcessSnapshot* snapshot = nullptr;
    EXPECT_EQ(proc_snapshot_open(&snapshot), c.rc);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->buffer != nullptr, c.picture);
    EXPECT_EQ(fakeTable.serviceCalls, 1);
    proc_snapshot_free(snapshot);
    platform_set_backend(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, Open,
                         testing::Values(OpenCase{"Deferred", true, 0, 9, 0, false},
                                         OpenCase{"ServiceFails", true, 5, 9, 5, false},
                                         OpenCase{"NoInfoBlocks", true, 0, 0, 0, true}),
                         [](const testing::TestParamInfo<OpenCase>& info) {
                             return info.param.name;
                         });

}  // namespace
