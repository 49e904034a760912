// Finding the process-status service: searched again after a failure, and the
// older 16-bit service with its size limit. One process, one sequence, since
// the service found is kept for the life of the process.
#include <gtest/gtest.h>

#include "fake_processes.h"
#include "proc/process_snapshot.h"

namespace {

TEST(StatusService, SearchedAgainAfterFailureThenOlderServiceUsed) {
    install_fake_processes();
    fakeTable.processes = {{3, 1, 3, "A", 0}};
    fakeTable.moduleHandleError = 6;
    ProcessSnapshot* snapshot = nullptr;
    EXPECT_EQ(proc_snapshot_create(&snapshot), 6u);
    EXPECT_EQ(fakeTable.handleQueries, 1);

    fakeTable.moduleHandleError = 0;
    fakeTable.only16BitService = true;
    ASSERT_EQ(proc_snapshot_refresh(snapshot), 0u);
    EXPECT_EQ(fakeTable.handleQueries, 2);
    ASSERT_NE(snapshot_first(snapshot), nullptr);
    EXPECT_EQ(snapshot_first(snapshot)->pid, 3u);

    ASSERT_EQ(proc_snapshot_refresh(snapshot), 0u);
    EXPECT_EQ(fakeTable.handleQueries, 2);

    // The older service is told sizes in 16 bits: past 64 KiB it cannot be asked.
    for (ULONG pid = 10; pid < 3000; ++pid) fakeTable.processes.push_back({pid, 1, 3, "X", 0});
    EXPECT_EQ(proc_snapshot_refresh(snapshot), 8u);
    EXPECT_EQ(fakeTable.sizesOffered.back(), 3 * kSnapshotSizeStep);
    EXPECT_EQ(snapshot->bufferSize, 4 * kSnapshotSizeStep);
    EXPECT_EQ(snapshot_first(snapshot)->pid, 3u);
    proc_snapshot_free(snapshot);
    platform_set_backend(nullptr);
}

}  // namespace
