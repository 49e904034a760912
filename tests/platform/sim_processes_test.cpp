// Ending simulated processes: DosKillProcess with its delays, the forced kill
// of "/dev/fastio$", and the timeline on the virtual clock.
#include <string>

#include "platform/os2.h"
#include "sim_fixture.h"

namespace {

// Ends simulated processes in each way the backend knows and checks the return codes, the
// processes and windows left in the file, and the logged events. Most tests start from kFamily,
// act through DosKillProcess or the fastio device, and then finish, since the outcome is in the
// file only after the write. Delays and the timeline depend on the virtual clock, which DosSleep
// moves on, so the tests pick sleeps that stop before, at or after a due time.
bool has_pid(const Json& doc, PID pid) {
    for (const Json& p : doc.value("processes", Json::array())) {
        const Json& v = p["pid"];
        // A pid may be a number or a string. Base 0 lets the prefix decide, so "0x16" is read as
        // 22.
        if ((v.is_string() ? std::stoul(v.get<std::string>(), nullptr, 0) : v.get<PID>()) == pid)
            return true;
    }
    return false;
}

// The two kill paths have separate results: 20 refuses DosKillProcess but yields to the forced
// kill, 22 refuses the forced one. Entries without hwnd get 0x80000100, 0x80000200 and 0x80000300
// by position, and the focus is the client window of the third.
const char* kFamily = R"({
  "processes": [
    {"pid": 18, "ppid": 1},
    {"pid": 20, "ppid": 18, "killRc": 5, "forceKillRc": 0},
    {"pid": 21, "ppid": 18, "exitDelayMs": 300},
    {"pid": "0x16", "ppid": 18, "forceKillRc": 19}],
  "switchList": [{"pid": 18, "title": "A"}, {"pid": 20, "title": "B"}, {"pid": 18}],
  "zOrder": ["0x80000100", "0x80000200", "0x80000300"],
  "focus": "0x80000301",
  "system": {"fastio": true}})";

}  // namespace

using SimProcessesTest = SimTest;

TEST_F(SimProcessesTest, KillOutcomes) {
    start(kFamily);
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, 99), ERROR_INVALID_PROCID);
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, 20), 5u);
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, 18), NO_ERROR);
    platform_finish();
    Json doc = file();
    EXPECT_FALSE(has_pid(doc, 18));
    EXPECT_TRUE(has_pid(doc, 20));  // refused, and a child: it stays
    EXPECT_EQ(doc["processes"][0]["ppid"], 18);
    ASSERT_EQ(doc["switchList"].size(), 1u);
    EXPECT_EQ(doc["switchList"][0]["title"], "B");
    EXPECT_EQ(doc["zOrder"], Json::parse(R"(["0x80000200"])"));
    // The focus was in the third entry's client window; that entry went with process 18, so no
    // window has the focus now.
    EXPECT_EQ(doc["focus"], 0);
    // Kills that fail are logged as well, with their code; 303 is ERROR_INVALID_PROCID.
    EXPECT_EQ(
        events_of(doc["events"], "DosKillProcess"),
        (std::vector<Json>{
            Json::parse(
                R"({"call": "DosKillProcess", "by": 64, "action": 1, "pid": 99, "rc": 303})"),
            Json::parse(R"({"call": "DosKillProcess", "by": 64, "action": 1, "pid": 20, "rc": 5})"),
            Json::parse(
                R"({"call": "DosKillProcess", "by": 64, "action": 1, "pid": 18, "rc": 0})")}));
}

TEST_F(SimProcessesTest, DelayedExitIsPendingUntilTheClockPassesIt) {
    start(kFamily);
    ASSERT_EQ(DosKillProcess(DKP_PROCESS, 21), NO_ERROR);
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, 21), ERROR_SIGNAL_PENDING);
    DosSleep(200);
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, 21), ERROR_SIGNAL_PENDING);
    platform_finish();
    EXPECT_TRUE(has_pid(file(), 21));

    // A later tool run sees the pending kill and the clock where it was left.
    start(read_raw());
    // The restart uses the text just written, so 200 of the 300 ms have already passed.
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, 21), ERROR_SIGNAL_PENDING);
    // 200 + 100 reaches the delay exactly, and that is enough for the process to be gone.
    DosSleep(100);
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, 21), ERROR_INVALID_PROCID);
}

TEST_F(SimProcessesTest, ForcedKillThroughFastIo) {
    start(kFamily);
    HFILE h = 0;
    ULONG action = 0;
    ASSERT_EQ(DosOpen("/dev/fastio$", &h, &action, 0, FILE_SYSTEM, OPEN_ACTION_OPEN_IF_EXISTS, 0xC0,
                      nullptr),
              NO_ERROR);
    // Handles 0 to 2 are the standard streams.
    EXPECT_GT(h, 2u);
    struct Case {
        USHORT pid;
        APIRET rc;
    };
    // 0x0016 is the process the file spells "0x16"; its forced kill returns the 19 set there.
    // 0x4242 is not in the file.
    for (Case c : {Case{20, NO_ERROR}, Case{0x0016, 19}, Case{0x4242, ERROR_INVALID_PROCID}}) {
        USHORT pid = c.pid;
        ULONG len = sizeof pid;
        EXPECT_EQ(DosDevIOCtl(h, 0x76, 0x65, &pid, len, &len, nullptr, 0, nullptr), c.rc);
    }
    EXPECT_EQ(DosClose(h), NO_ERROR);
    Json events = finish_events();
    Json doc = file();
    EXPECT_FALSE(has_pid(doc, 20));
    EXPECT_TRUE(has_pid(doc, 0x16));
    auto ioctl = events_of(events, "DosDevIOCtl");
    ASSERT_EQ(ioctl.size(), 3u);
    // The log holds plain decimal numbers: 0x76 is 118, 0x65 is 101 and 0x16 is 22.
    EXPECT_EQ(ioctl[1], Json::parse(R"({"call": "DosDevIOCtl", "by": 64, "category": 118,
                                        "function": 101, "pid": 22, "rc": 19})"));
    EXPECT_EQ(events_of(events, "DosClose")[0]["name"], "/dev/fastio$");
}

TEST_F(SimProcessesTest, FastIoIsAbsentUnlessInstalled) {
    start("{}");
    HFILE h = 0;
    ULONG action = 0;
    EXPECT_EQ(DosOpen("/dev/fastio$", &h, &action, 0, FILE_SYSTEM, 1, 0xC0, nullptr),
              ERROR_OPEN_FAILED);
    // 110 is ERROR_OPEN_FAILED; a failed open is logged too.
    EXPECT_EQ(events_of(finish_events(), "DosOpen")[0]["rc"], 110);
}

TEST_F(SimProcessesTest, TimelineAppliesInTimeOrderOnTheVirtualClock) {
    // The first two events are listed out of order on purpose, 1000 before 500.
    start(R"({
      "clock": {"start": "23:59:59.50"},
      "processes": [{"pid": 18}, {"pid": 40}],
      "switchList": [{"pid": 40, "title": "gone soon"}],
      "timeline": [
        {"atMs": 1000, "addEntry": {"pid": 18, "title": "Editor"}},
        {"atMs": 500, "addProcess": {"pid": 19, "ppid": 18}},
        {"atMs": 1500, "endProcess": 40}]})");
    // At 600 ms only the process due at 500 has been added, so the switch list still has its one
    // entry.
    DosSleep(600);
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, 99), ERROR_INVALID_PROCID);
    EXPECT_EQ(WinQuerySwitchList(1, nullptr, 0), 1u);
    // Brings the clock to exactly 1000 ms, and an event due at that moment already applies.
    DosSleep(400);
    ASSERT_EQ(WinQuerySwitchList(1, nullptr, 0), 2u);
    // The added entry takes the defaults of its position.
    EXPECT_EQ(WinWindowFromID(0x80000200, FID_CLIENT), 0x80000201u);
    // At 2000 ms the end of process 40 at 1500 has passed, and its entry has left the list with
    // it.
    DosSleep(1000);
    EXPECT_EQ(WinQuerySwitchList(1, nullptr, 0), 1u);

    DATETIME dt{};
    DosGetDateTime(&dt);  // 23:59:59.50 + 2 s wraps past midnight
    EXPECT_EQ(dt.hours, 0);
    EXPECT_EQ(dt.seconds, 1);
    EXPECT_EQ(dt.hundredths, 50);

    platform_finish();
    Json doc = file();
    EXPECT_TRUE(doc["timeline"].empty());
    EXPECT_TRUE(has_pid(doc, 19));
    EXPECT_FALSE(has_pid(doc, 40));
    EXPECT_EQ(doc["clock"]["elapsedMs"], 2000);
    EXPECT_EQ(doc["switchList"][0]["title"], "Editor");
    EXPECT_EQ(events_of(doc["events"], "DosSleep").size(), 3u);
}
