// Persistence: changes made from outside between calls are seen, pending
// changes survive them, writes go through PATH.lock and a rename of
// PATH.PID.tmp, and a failed write names the system file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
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
    EXPECT_EQ(DosOpen("C:\\\x81"
                      "ber.txt",
                      &h, &action, 0, 0, 1, 0x40, nullptr),
              ERROR_OPEN_FAILED);
    Json events = finish_events();
    EXPECT_EQ(events[0]["name"],
              "C:\\\xEF\xBF\xBD"
              "ber.txt");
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

namespace {

// The pid of a process that has ended, found by starting one and reaping it.
pid_t ended_pid() {
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

}  // namespace

TEST_F(SimPersistenceTest, WriteRemovesTheTemporaryFilesOfEndedProcessesOnly) {
    start(R"({"switchList": [{}]})");
    std::string dead = path_ + "." + std::to_string(ended_pid()) + ".tmp";
    std::string living = path_ + "." + std::to_string(getppid()) + ".tmp";
    std::string other = dir_ + "/other.json." + std::to_string(ended_pid()) + ".tmp";
    for (const std::string& p : {dead, living, other}) std::ofstream(p) << "{";
    ASSERT_TRUE(WinSetWindowPos(0x80000100, 0, 0, 0, 0, 0, SWP_HIDE));
    platform_finish();
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(living));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_FALSE(std::filesystem::exists(path_ + "." + std::to_string(getpid()) + ".tmp"));
    EXPECT_EQ(file()["switchList"][0]["hidden"], true);
}

// A write that cannot be made names the system file, not the lock or the
// temporary file, and leaves the file as it was.
TEST_F(SimPersistenceTest, FailedWriteNamesTheSystemFile) {
    // A directory where the write needs a file; the temporary file's name
    // holds the pid of the process that writes, the death test's child.
    struct Case {
        const char* blocker;
        const char* fault;
    };
    for (const Case& c : {Case{".lock", "cannot lock: Is a directory"},
                          Case{".PID.tmp", "cannot write: File exists"}}) {
        start(R"({"switchList": [{}]})");
        std::string before = read_raw();
        ASSERT_TRUE(WinSetWindowPos(0x80000100, 0, 0, 0, 0, 0, SWP_HIDE));
        auto block_and_write = [&] {
            std::string name = c.blocker;
            if (name == ".PID.tmp") name = "." + std::to_string(getpid()) + ".tmp";
            std::filesystem::create_directory(path_ + name);
            platform_finish();
        };
        EXPECT_EXIT(block_and_write(), testing::ExitedWithCode(1),
                    "^taskherd: " + path_ + ": " + c.fault + "\n$");
        EXPECT_EQ(read_raw(), before);
        std::filesystem::remove(path_ + ".lock");
    }
}

// The file's events come back as the file wrote them, the new ones after
// them, however the file spelled the log and its key.
TEST_F(SimPersistenceTest, EventsOfTheFileAreWrittenBackAsTheyWere) {
    const std::string old = "{\"z\": 1,  \"call\": \"First\"} ,\n   [2, {\"events\": []}]";
    start("{\"switchList\": [{\"title\": \"A\"}], \"\\u0065vents\": [ " + old +
          " ],\n \"zOrder\": []}");
    ASSERT_TRUE(WinSetWindowPos(0x80000100, 0, 0, 0, 0, 0, SWP_HIDE));
    platform_finish();
    std::string text = read_raw();
    EXPECT_EQ(text.rfind("{\"events\":[" + old + ",{\"behind\":", 0), 0u) << text;
    Json doc = Json::parse(text);
    ASSERT_EQ(doc["events"].size(), 3u);
    EXPECT_EQ(doc["events"][2]["call"], "WinSetWindowPos");
    EXPECT_EQ(doc["switchList"][0]["hidden"], true);
    EXPECT_FALSE(doc.contains("\\u0065vents"));
}

// Trimming cuts the file's own text at an element, whatever lies between.
TEST_F(SimPersistenceTest, TrimmedLogStartsAtAnEventOfTheFile) {
    std::string events;
    for (int i = 0; i < 100002; ++i) {
        events += i == 0 ? "\n  " : " ,\n  ";
        events += "{\"call\": \"Old\", \"n\": " + std::to_string(i) + "}";
    }
    start("{\"switchList\": [{}], \"eventsDropped\": 5, \"events\": [" + events + "\n]}");
    ASSERT_TRUE(WinSetWindowPos(0x80000100, 0, 0, 0, 0, 0, SWP_HIDE));
    platform_finish();
    Json doc = file();
    ASSERT_EQ(doc["events"].size(), 100000u);
    EXPECT_EQ(doc["events"][0], Json::parse(R"({"call": "Old", "n": 3})"));
    EXPECT_EQ(doc["events"][99999]["call"], "WinSetWindowPos");
    EXPECT_EQ(doc["eventsDropped"], 5 + 3);
}

// A call that only adds events leaves every byte of the file as it was and
// puts the new events at the end of its log.
struct EventsOnlyCase {
    const char* name;
    std::string before, log, after;  // the file around and in its log
};

class SimEventsOnlyTest : public SimTest, public testing::WithParamInterface<EventsOnlyCase> {};

TEST_P(SimEventsOnlyTest, KeepTheRestOfTheFileByteForByte) {
    const EventsOnlyCase& c = GetParam();
    start(c.before + c.log + c.after);
    HFILE h = 0;
    ULONG action = 0;
    ASSERT_EQ(DosOpen("C:\\OS2\\INSTALL\\SYSLEVEL.OS2", &h, &action, 0, 0, 1, 0x40, nullptr),
              NO_ERROR);
    ASSERT_EQ(DosClose(h), NO_ERROR);
    platform_finish();
    std::string added =
        R"({"by":64,"call":"DosOpen","name":"C:\\OS2\\INSTALL\\SYSLEVEL.OS2","rc":0},)"
        R"({"by":64,"call":"DosClose","name":"C:\\OS2\\INSTALL\\SYSLEVEL.OS2"})";
    EXPECT_EQ(read_raw(), c.before + c.log + (c.log.empty() ? "" : ",") + added + c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SimEventsOnlyTest,
    testing::Values(EventsOnlyCase{"Indented",
                                   "{\n  \"switchList\": [ {\"title\": \"A\"} ],\n  \"events\": [",
                                   "\n    {\"call\": \"Old\"}\n  ,{\"z\":1, \"call\": \"Older\"}",
                                   "]\n}\n"},
                    EventsOnlyCase{"EmptyLog", "{\"events\": [", "", "], \"zOrder\" : [ ]}"}),
    [](const testing::TestParamInfo<EventsOnlyCase>& info) { return info.param.name; });
