// The PM relaunch: the termination queue's name carries the caller's pid and
// the time, a name in use is tried again with the next hundredth, and a
// relaunch that cannot be made hands its code back to the window action.
#include "main/pm_relaunch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "main/window_actions.h"
#include "platform/backend.h"

namespace {

// A text-mode tool with pid 0x1a2b at 23:59:59.98, whose queue names are
// taken `taken` times before one is free.
struct FakeSession {
    int taken = 0;
    APIRET startRc = NO_ERROR;
    ULONG copyResult = 0;
    std::vector<std::string> names;
    int starts = 0;
};
FakeSession fake;

char command[] = "taskherd\0/MIN Editor\0";
PIB pib{0x1a2b, 18, 1, command, nullptr, 0, PT_WINDOWABLEVIO};
TIB tib{1, 1};
TERMNOTICE notice{};

APIRET info_blocks(PTIB* t, PPIB* p) {
    *t = &tib;
    *p = &pib;
    return NO_ERROR;
}
APIRET module_name(HMODULE, ULONG size, PCHAR name) {
    std::strncpy(name, "/usr/bin/taskherd", size);
    return NO_ERROR;
}
APIRET sleep_ms(ULONG) { return NO_ERROR; }
APIRET date_time(PDATETIME dt) {
    *dt = DATETIME{};
    dt->hours = 23;
    dt->minutes = 59;
    dt->seconds = 59;
    dt->hundredths = 98;
    return NO_ERROR;
}
APIRET create_queue(PHQUEUE hq, ULONG, PCSZ name) {
    fake.names.push_back(name);
    if (static_cast<int>(fake.names.size()) <= fake.taken) return ERROR_QUE_DUPLICATE;
    *hq = 7;
    return NO_ERROR;
}
APIRET start_session(PSTARTDATA, PULONG, PPID) {
    ++fake.starts;
    return fake.startRc;
}
APIRET read_queue(HQUEUE, PREQUESTDATA, PULONG cb, PPVOID data, ULONG, BOOL32, PBYTE, HEV) {
    notice.resultCode = fake.copyResult;
    *cb = sizeof notice;
    *data = &notice;
    return NO_ERROR;
}
APIRET close_queue(HQUEUE) { return NO_ERROR; }

const PlatformBackend kTextMode = {.name = "text mode",
                                   .getInfoBlocks = info_blocks,
                                   .sleep = sleep_ms,
                                   .getDateTime = date_time,
                                   .queryModuleName = module_name,
                                   .startSession = start_session,
                                   .createQueue = create_queue,
                                   .readQueue = read_queue,
                                   .closeQueue = close_queue};

class Relaunch : public testing::Test {
protected:
    void SetUp() override {
        fake = FakeSession{};
        platform_set_backend(&kTextMode);
    }
    void TearDown() override { platform_set_backend(nullptr); }

    APIRET relaunch() {
        bool isPm = true;
        APIRET rc = run_as_pm_process(&isPm, 0x12, ProgramIdKind::None);
        EXPECT_FALSE(isPm);
        return rc;
    }
};

TEST_F(Relaunch, QueueNameHoldsThePidAndTheNextHundredthWhenTaken) {
    fake.taken = 2;
    EXPECT_EQ(relaunch(), NO_ERROR);
    EXPECT_EQ(fake.names, (std::vector<std::string>{"\\QUEUES\\TASKHERD\\1A2B\\23595998",
                                                    "\\QUEUES\\TASKHERD\\1A2B\\23595999",
                                                    "\\QUEUES\\TASKHERD\\1A2B\\00000000"}));
    EXPECT_EQ(fake.starts, 1);
}

struct FailureCase {
    const char* name;
    int taken;
    APIRET startRc;
    ULONG copyResult;
    APIRET rc;
};

class RelaunchFailure : public Relaunch, public testing::WithParamInterface<FailureCase> {};

// Whatever keeps the copy from acting comes back as a code, never as 0, and
// the window action passes it on.
TEST_P(RelaunchFailure, ReachesTheWindowAction) {
    const FailureCase& c = GetParam();
    fake.taken = c.taken;
    fake.startRc = c.startRc;
    fake.copyResult = c.copyResult;
    SWENTRY entry{};
    entry.swctl.hwnd = 0x80000100;
    CommandOptions options;
    options.action = Minimize;
    EXPECT_EQ(act_on_window(0, entry, options, prepare_position_change(Minimize), 0x12), c.rc);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, RelaunchFailure,
    testing::Values(FailureCase{"EveryNameTaken", 1000000, NO_ERROR, 0, ERROR_QUE_DUPLICATE},
                    FailureCase{"CopyCannotStart", 0, ERROR_SMG_START_FAILED, 0,
                                ERROR_SMG_START_FAILED},
                    FailureCase{"CopyFailed", 0, NO_ERROR, 5, 5},
                    FailureCase{"CopyActed", 3, NO_ERROR, 0, NO_ERROR}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

}  // namespace
