// Sessions and queues: a real child started by DosStartSession as the PM copy,
// its exit status through the termination queue, and queue names shared by
// the tool processes of one system file.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/common/argument_string.h"
#include "platform/os2.h"
#include "sim_fixture.h"

namespace {

// Starts real child processes as sessions of the simulated system and follows them through queues.
// A test creates a queue, names it as TermQ in the data built by start_data, starts the helper
// program and takes the exit notice with read_notice. The queue must exist before the session
// starts, or the start is refused. The queue names and the pids of running copies are kept in the
// system file, where other tool processes see them, so several tests read the file while the
// backend still runs.
STARTDATA start_data(PSZ program, PSZ inputs, PSZ termQ) {
    STARTDATA sd{};
    sd.Length = 60;
    sd.Related = SSF_RELATED_CHILD;
    sd.FgBg = SSF_FGBG_BACK;
    sd.PgmName = program;
    sd.PgmInputs = inputs;
    sd.TermQ = termQ;
    sd.InheritOpt = SSF_INHERTOPT_PARENT;
    sd.SessionType = SSF_TYPE_PM;
    return sd;
}

APIRET read_notice(HQUEUE hq, BOOL32 wait, REQUESTDATA* req, ULONG* cb, TERMNOTICE* notice) {
    PVOID data = nullptr;
    BYTE priority = 0;
    // Element 0 with no special order takes the next notice. The data is copied out only on
    // success, so after a failure the caller's notice is unchanged.
    APIRET rc = DosReadQueue(hq, req, cb, &data, 0, wait, &priority, 0);
    if (rc == NO_ERROR) std::memcpy(notice, data, sizeof *notice);
    return rc;
}

}  // namespace

using SimSessionsTest = SimTest;

TEST_F(SimSessionsTest, CopyRunsWithItsOwnIdentityAndReportsItsExitCode) {
    // The highest pid is not the last one listed, so the copy's 201 shows that it follows the
    // highest, not the last.
    start(R"({"self": {"pid": 64}, "processes": [{"pid": 200}, {"pid": 3}]})");
    char queue[] = "\\QUEUES\\TASKHERD\\12000000";
    HQUEUE hq = 0;
    ASSERT_EQ(DosCreateQueue(&hq, QUE_FIFO, queue), NO_ERROR);

    // Arguments that are hard to pass in one string: a space, quotes and an empty one. The helper
    // prints each in brackets, which shows whether they came through unharmed.
    std::vector<std::string> args = {"taskherd", "7", "two words", "say \"hi\"", ""};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change from here on.
    for (std::string& a : args) argv.push_back(a.data());
    std::string inputs = join_arguments(static_cast<int>(argv.size()), argv.data());
    char program[] = SIM_COPY_HELPER;
    STARTDATA sd = start_data(program, inputs.data(), queue);

    // The child inherits stdout, so capturing starts before it does and ends after its notice has
    // been read, when its output is complete.
    testing::internal::CaptureStdout();
    ULONG session = 0;
    PID copy = 0;
    APIRET started = DosStartSession(&sd, &session, &copy);
    REQUESTDATA req{};
    ULONG cb = 0;
    TERMNOTICE notice{};
    // Reads only if the session started. The checks wait until the capture has ended, because a
    // failed ASSERT returns at once and would leave stdout captured.
    APIRET read = started == NO_ERROR ? read_notice(hq, DCWW_WAIT, &req, &cb, &notice) : 1;
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(started, NO_ERROR);
    ASSERT_EQ(read, NO_ERROR);
    EXPECT_EQ(copy, 201u);
    EXPECT_EQ(req.pid, 201u);
    EXPECT_EQ(cb, 8u);
    EXPECT_EQ(notice.resultCode, 7u);
    EXPECT_EQ(out, "pid=201 ppid=64 type=3\n[7]\n[two words]\n[say \"hi\"]\n[]\n");
    EXPECT_EQ(DosCloseQueue(hq), NO_ERROR);

    Json events = finish_events();
    // Reading and closing the queue leave no events. The third event is the copy's own, written to
    // the same file under its pid 201.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], Json::parse(R"({"call": "DosCreateQueue", "by": 64,
        "name": "\\QUEUES\\TASKHERD\\12000000", "rc": 0})"));
    Json expected = Json::parse(R"({"call": "DosStartSession", "by": 64, "termQ":
        "\\QUEUES\\TASKHERD\\12000000", "sessionType": 3, "related": 1, "fgBg": 1,
        "inheritOpt": 1, "rc": 0})");
    expected["pgmName"] = SIM_COPY_HELPER;
    expected["pgmInputs"] = inputs;
    EXPECT_EQ(events[1], expected);
    EXPECT_EQ(events[2], Json::parse(R"({"call": "DosSleep", "by": 201, "ms": 0})"));
    EXPECT_TRUE(file()["queues"].empty());
}

std::vector<std::string> queue_names(const Json& doc) {
    std::vector<std::string> names;
    // The file may hold a queue as a bare name or as an object with a name and an owner.
    for (const Json& q : doc.value("queues", Json::array()))
        names.push_back(q.is_string() ? q.get<std::string>() : q["name"].get<std::string>());
    return names;
}

TEST_F(SimSessionsTest, QueueNamesAreTakenAcrossToolProcesses) {
    // With the real clock, a sleep writes pending changes before it waits; the DosSleep(0) below
    // relies on that.
    start(R"({"queues": ["\\QUEUES\\OTHER"], "clock": {"virtual": false}})");
    HQUEUE mine = 0, second = 0;
    ASSERT_EQ(DosCreateQueue(&mine, QUE_FIFO, "\\QUEUES\\MINE"), NO_ERROR);
    // In the file before any other tool process may look: before a wait.
    ASSERT_EQ(DosSleep(0), NO_ERROR);
    Json doc = file();
    EXPECT_EQ(queue_names(doc), (std::vector<std::string>{"\\QUEUES\\OTHER", "\\QUEUES\\MINE"}));
    // The owner is the real pid of the process, not the simulated 64 that the events show.
    EXPECT_EQ(doc["queues"][1]["owner"], getpid());
    // Queue names are compared without regard to case.
    EXPECT_EQ(DosCreateQueue(&second, QUE_FIFO, "\\queues\\mine"), ERROR_QUE_DUPLICATE);
    EXPECT_EQ(DosCreateQueue(&second, QUE_FIFO, "\\QUEUES\\OTHER"), ERROR_QUE_DUPLICATE);
    ASSERT_EQ(DosCloseQueue(mine), NO_ERROR);
    EXPECT_EQ(DosCreateQueue(&second, QUE_FIFO, "\\QUEUES\\MINE"), NO_ERROR);
    // Left open: finishing gives the name back.
    Json events = finish_events();
    // Only the queue this process opened is removed; the bare name from the file has no owner and
    // stays.
    EXPECT_EQ(queue_names(file()), std::vector<std::string>{"\\QUEUES\\OTHER"});
    // 332 is ERROR_QUE_DUPLICATE, from the second of the four creates.
    EXPECT_EQ(events_of(events, "DosCreateQueue")[1]["rc"], 332);
}

// A tool killed with SIGKILL leaves its queue in the file: the name is free
// again once its process has ended, but not while it runs.
TEST_F(SimSessionsTest, QueueOfAnEndedProcessIsGone) {
    pid_t ended = fork();
    if (ended == 0) _exit(0);
    // Reaping the child matters: until then its pid would still belong to a zombie.
    waitpid(ended, nullptr, 0);
    Json system = Json::parse(R"({"queues": [{"name": "\\QUEUES\\DEAD"},
                                             {"name": "\\QUEUES\\LIVE"}],
                                  "clock": {"virtual": false}})");
    system["queues"][0]["owner"] = ended;
    // The parent of the test is certain to be running as long as the test waits for nothing else.
    system["queues"][1]["owner"] = getppid();
    start(system.dump());
    HQUEUE hq = 0;
    EXPECT_EQ(DosCreateQueue(&hq, QUE_FIFO, "\\QUEUES\\LIVE"), ERROR_QUE_DUPLICATE);
    ASSERT_EQ(DosCreateQueue(&hq, QUE_FIFO, "\\QUEUES\\DEAD"), NO_ERROR);
    ASSERT_EQ(DosSleep(0), NO_ERROR);  // in the file before a wait
    Json doc = file();
    // The old DEAD entry is gone and the name was added anew at the end, now owned by this
    // process.
    EXPECT_EQ(queue_names(doc), (std::vector<std::string>{"\\QUEUES\\LIVE", "\\QUEUES\\DEAD"}));
    EXPECT_EQ(doc["queues"][1]["owner"], getpid());
}

// Copies that run at the same time each get a pid of their own: the pid of a
// running copy is kept in the file until its notice has been read.
TEST_F(SimSessionsTest, OverlappingCopiesGetPidsOfTheirOwn) {
    start(R"({"self": {"pid": 64}, "processes": [{"pid": 200}]})");
    char queue[] = "\\QUEUES\\TWO";
    HQUEUE hq = 0;
    ASSERT_EQ(DosCreateQueue(&hq, QUE_FIFO, queue), NO_ERROR);
    char program[] = SIM_COPY_HELPER;
    char inputs[] = "0";
    STARTDATA sd = start_data(program, inputs, queue);
    ULONG session = 0;
    PID first = 0, second = 0;
    testing::internal::CaptureStdout();
    APIRET one = DosStartSession(&sd, &session, &first);
    APIRET two = DosStartSession(&sd, &session, &second);
    // Read before either notice is taken, while both copies still hold their pids in the file.
    Json running = file();
    REQUESTDATA req{};
    ULONG cb = 0;
    TERMNOTICE notice{};
    // NO_ERROR is 0, so the sum is NO_ERROR only if both reads succeeded.
    APIRET reads = read_notice(hq, DCWW_WAIT, &req, &cb, &notice) +
                   read_notice(hq, DCWW_WAIT, &req, &cb, &notice);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(one, NO_ERROR);
    ASSERT_EQ(two, NO_ERROR);
    ASSERT_EQ(reads, NO_ERROR);
    EXPECT_EQ(first, 201u);
    // 201 is still held by the first copy, even if that has already exited, because its notice is
    // unread.
    EXPECT_EQ(second, 202u);
    ASSERT_EQ(running["copies"].size(), 2u);
    EXPECT_EQ(running["copies"][1]["pid"], 202);
    platform_finish();
    EXPECT_EQ(file()["copies"], Json::array());
}

TEST_F(SimSessionsTest, FailuresReturnAtOnce) {
    start("{}");
    REQUESTDATA req{};
    ULONG cb = 0;
    TERMNOTICE notice{};
    EXPECT_EQ(read_notice(99, DCWW_WAIT, &req, &cb, &notice), ERROR_QUE_INVALID_HANDLE);
    char queue[] = "\\QUEUES\\Q";
    HQUEUE hq = 0;
    ASSERT_EQ(DosCreateQueue(&hq, QUE_FIFO, queue), NO_ERROR);
    // Although asked to wait, the call returns: no copy is running that could ever put a notice in
    // the queue.
    EXPECT_EQ(read_notice(hq, DCWW_WAIT, &req, &cb, &notice), ERROR_QUE_EMPTY);

    char program[] = SIM_COPY_HELPER;
    char inputs[] = "0";
    char other[] = "\\QUEUES\\NOTMINE";
    STARTDATA sd = start_data(program, inputs, other);
    ULONG session = 0;
    PID copy = 0;
    // The termination queue has to exist, and this name was never created.
    EXPECT_EQ(DosStartSession(&sd, &session, &copy), ERROR_QUE_NAME_NOT_EXIST);
    std::string missing = dir_ + "/no-such-program";
    sd = start_data(missing.data(), inputs, queue);
    EXPECT_EQ(DosStartSession(&sd, &session, &copy), ERROR_SMG_START_FAILED);
    // A start that failed must not leave a notice behind.
    EXPECT_EQ(read_notice(hq, DCWW_NOWAIT, &req, &cb, &notice), ERROR_QUE_EMPTY);

    auto starts = events_of(finish_events(), "DosStartSession");
    ASSERT_EQ(starts.size(), 2u);
    // Both failed starts are logged: 343 is ERROR_QUE_NAME_NOT_EXIST and 457 is
    // ERROR_SMG_START_FAILED.
    EXPECT_EQ(starts[0]["rc"], 343);
    EXPECT_EQ(starts[1]["rc"], 457);
}
