// Reading the window list: the count, the buffer, and the two failures.
#include "main/window_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "msg/messages.h"
#include "platform/backend.h"

namespace {

struct FakeList {
    ULONG count;   // what the counting call reports
    ULONG stored;  // what the reading call reports (0: failure)
    ERRORID lastError;
    ULONG sizeAsked;
};
FakeList fake;

ULONG query_switch_list(HAB, PSWBLOCK block, ULONG size) {
    if (block == nullptr) return fake.count;
    fake.sizeAsked = size;
    if (fake.stored == 0) return 0;
    SWENTRY* entries = switch_entries(block);
    for (ULONG i = 0; i < fake.stored; ++i) {
        entries[i].hswitch = i + 1;
        // Fills the whole title without a terminating zero, so a length of 63 proves that the
        // reader adds one.
        std::memset(entries[i].swctl.szSwtitle, 'x', sizeof entries[i].swctl.szSwtitle);
    }
    block->cswentry = fake.stored;
    return fake.stored;
}

ERRORID last_error(HAB) { return fake.lastError; }

const PlatformBackend kList = {
    .name = "list", .winQuerySwitchList = query_switch_list, .winGetLastError = last_error};

class WindowList : public testing::Test {
protected:
    void SetUp() override {
        platform_set_backend(&kList);
        setenv("TASKHERD_LANGUAGE", "eng", 1);
        MessageSetup setup{"taskh", "TASKHERD_LANGUAGE"};
        ASSERT_EQ(msg_init(&setup), 0u);
        fake = FakeList{};
    }
    void TearDown() override { platform_set_backend(nullptr); }
    SwitchListBuffer buffer_;
    // Starts at a value no test expects, so a count of 0 shows that the reader wrote it.
    ULONG count_ = 99;
};

TEST_F(WindowList, ReadsWithRoomForOneEntryMore) {
    fake.count = 3;
    fake.stored = 3;
    ASSERT_EQ(read_window_list(1, buffer_, &count_), 0u);
    EXPECT_EQ(count_, 3u);
    EXPECT_EQ(fake.sizeAsked, 3 * 100 + 104u);
    // Titles are always terminated, whatever the list held.
    EXPECT_EQ(std::strlen(switch_entries(buffer_.get())[2].swctl.szSwtitle), 63u);
}

TEST_F(WindowList, StoredBeyondTheBufferIsCut) {
    // A count of 1 makes room for two entries, which is just what the fake writes; it ignores the
    // size, so stored must not exceed count + 1.
    fake.count = 1;
    fake.stored = 2;
    ASSERT_EQ(read_window_list(1, buffer_, &count_), 0u);
    EXPECT_EQ(count_, 2u);
}

TEST_F(WindowList, FailureGivesTheLow16BitsOfTheError) {
    fake.count = 2;
    fake.lastError = 0x51234;
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_window_list(1, buffer_, &count_), 0x1234u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: cannot retrieve window list.\r\n");
    EXPECT_EQ(count_, 0u);
}

TEST_F(WindowList, EmptyListWithoutErrorIsNoFailure) {
    fake.count = 0;
    // Both the count and the last error are 0, which tells an empty list from a failed call.
    ASSERT_EQ(read_window_list(1, buffer_, &count_), 0u);
    EXPECT_EQ(count_, 0u);
}

TEST_F(WindowList, CountTooLargeForABufferIsOutOfMemory) {
    // Room for one entry more than this count exceeds 32 bits, so no buffer is allocated.
    fake.count = 0xFFFFFFFFu;
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_window_list(1, buffer_, &count_), 8u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: not enough memory\r\n");
    EXPECT_EQ(buffer_, nullptr);
}

}  // namespace
