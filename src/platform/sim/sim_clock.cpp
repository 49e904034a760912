// The clock calls: DosSleep advances the simulated clock (really sleeping
// first when the clock is not virtual) and DosGetDateTime reads it.
#include <time.h>

#include <cerrno>

#include "platform/sim/sim.h"

namespace {

constexpr long long kHundredthsPerDay = 24LL * 60 * 60 * 100;

void sleep_really(ULONG msec) {
    timespec left{static_cast<time_t>(msec / 1000), static_cast<long>(msec % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace

APIRET sim_sleep(ULONG msec) {
    SimModel& m = store_model();
    Json e = sim_event("DosSleep");
    e["ms"] = msec;
    sim_record(std::move(e));
    if (!json_flag(model_section(m, "clock"), "virtual", true)) {
        // Others watch the file while this process waits: show them first.
        store_release();
        sleep_really(msec);
        store_look_again();
        store_model();
    }
    store_change(OpClock{msec});
    return NO_ERROR;
}

APIRET sim_get_date_time(PDATETIME pdt) {
    if (pdt == nullptr) return ERROR_INVALID_PARAMETER;
    const Json& clock = model_section(store_model(), "clock");
    long long start = model_parse_time(json_text(clock, "start", "12:00:00.00"));
    long long now = (start + json_field(clock, "elapsedMs", 0) / 10) % kHundredthsPerDay;
    *pdt = DATETIME{};
    pdt->hours = static_cast<UCHAR>(now / 360000);
    pdt->minutes = static_cast<UCHAR>(now / 6000 % 60);
    pdt->seconds = static_cast<UCHAR>(now / 100 % 60);
    pdt->hundredths = static_cast<UCHAR>(now % 100);
    // The date does not move; only the time of day is simulated.
    pdt->day = 1;
    pdt->month = 1;
    pdt->year = 2000;
    pdt->weekday = 6;
    return NO_ERROR;
}
