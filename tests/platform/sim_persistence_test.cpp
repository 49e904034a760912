// Persistence: changes made from outside between calls are seen, pending
// changes survive them, and writes go through PATH.lock and a rename.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/os2.h"
#include "sim_fixture.h"

using SimPersistenceTest = SimTest;

TEST_F(SimPersistenceTest, OutsideChangeIsSeenAtTheNextCall) {
    start(R"({"switchList": [{"title": "one"}]})");
    EXPECT_EQ(WinQuerySwitchList(1, nullptr, 0), 1u);
    Json doc = file();
    doc["switchList"].push_back(Json::parse(R"({"title": "two"})"));
    write_external(doc);
    EXPECT_EQ(WinQuerySwitchList(1, nullptr, 0), 2u);
}

TEST_F(SimPersistenceTest, PendingChangesSurviveAnOutsideChange) {
    start(R"({"processes": [{"pid": 18}], "switchList": [{"pid": 18}], "events": []})");
    ASSERT_TRUE(WinSetWindowPos(0x80000100, 0, 0, 0, 0, 0, SWP_MINIMIZE));
    Json doc = file();  // still without the change: it is pending
    EXPECT_FALSE(doc["switchList"][0].contains("state"));
    doc["processes"].push_back(Json::parse(R"({"pid": 77})"));
    doc["events"].push_back(Json::parse(R"({"call": "Outside"})"));
    write_external(doc);

    EXPECT_EQ(DosKillProcess(DKP_PROCESS, 77), NO_ERROR);  // sees the outside process
    SWP swp{};
    ASSERT_TRUE(WinQueryWindowPos(0x80000100, &swp));
    EXPECT_EQ(swp.fl, SWP_MINIMIZE);  // and keeps its own change
    platform_finish();

    doc = file();
    EXPECT_EQ(doc["switchList"][0]["state"], "minimized");
    EXPECT_EQ(doc["processes"].size(), 1u);
    ASSERT_EQ(doc["events"].size(), 3u);
    EXPECT_EQ(doc["events"][0]["call"], "Outside");
    EXPECT_EQ(doc["events"][1]["call"], "WinSetWindowPos");
    EXPECT_EQ(doc["events"][2]["call"], "DosKillProcess");
}

TEST_F(SimPersistenceTest, WriteWaitsForTheLockAndKeepsWhatWasWrittenMeanwhile) {
    start(R"({"switchList": [{}]})");
    ASSERT_TRUE(WinSetWindowPos(0x80000100, 0, 0, 0, 0, 0, SWP_HIDE));
    int fd = open((path_ + ".lock").c_str(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);

    std::atomic<bool> done = false;
    std::thread writer([&] {
        platform_finish();
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(done);
    // A change made while holding the lock, in place (same inode, new size).
    write_raw(R"({"switchList": [{"title": "renamed"}], "mark": 1})");
    close(fd);
    writer.join();

    Json doc = file();
    EXPECT_EQ(doc["mark"], 1);
    EXPECT_EQ(doc["switchList"][0]["title"], "renamed");
    EXPECT_EQ(doc["switchList"][0]["hidden"], true);
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "system.json" || name == "system.json.lock") << name;
    }
}

TEST_F(SimPersistenceTest, WriteBackKeepsTheFilePermissions) {
    start(R"({"switchList": [{}]})");
    std::filesystem::permissions(path_, std::filesystem::perms(0640));
    ASSERT_TRUE(WinSetWindowPos(0x80000100, 0, 0, 0, 0, 0, SWP_HIDE));
    platform_finish();
    EXPECT_EQ(std::filesystem::status(path_).permissions(), std::filesystem::perms(0640));
}

TEST_F(SimPersistenceTest, BytesThatAreNotUtf8DoNotBreakTheWrite) {
    start("{}");
    HFILE h = 0;
    ULONG action = 0;
    EXPECT_EQ(DosOpen("C:\\\x81" "ber.txt", &h, &action, 0, 0, 1, 0x40, nullptr),
              ERROR_OPEN_FAILED);
    Json events = finish_events();
    EXPECT_EQ(events[0]["name"], "C:\\\xEF\xBF\xBD" "ber.txt");
}

TEST_F(SimPersistenceTest, RealSleepShowsPendingChangesBeforeItWaits) {
    start(R"({"clock": {"virtual": false}, "switchList": [{}]})");
    ASSERT_TRUE(WinSetWindowPos(0x80000100, 0, 0, 0, 0, 0, SWP_HIDE));
    ASSERT_EQ(DosSleep(20), NO_ERROR);
    Json doc = file();  // written before the wait, without finishing
    EXPECT_EQ(doc["switchList"][0]["hidden"], true);
    ASSERT_EQ(doc["events"].size(), 2u);
    EXPECT_EQ(doc["events"][1], Json::parse(R"({"call": "DosSleep", "by": 64, "ms": 20})"));
    platform_finish();
    EXPECT_EQ(file()["clock"]["elapsedMs"], 20);
}
