// Sessions on the host: a started copy runs with the PM mark in its
// environment, and its termination queue hands back its exit status.
#include "process_children.h"

namespace {

using ProcessSessions = HostProcessTest;

// Starts /bin/sh with the given arguments as a child session of the PM type. The local strings are
// writable copies, because the structure's fields take non-const pointers, and they live until the
// call has returned.
APIRET start(const char* queue, const char* inputs, PID* pid) {
    STARTDATA sd{};
    char program[] = "/bin/sh";
    std::string in = inputs;
    std::string termQ = queue;
    sd.Length = 60;
    sd.Related = SSF_RELATED_CHILD;
    sd.PgmName = program;
    sd.PgmInputs = in.data();
    sd.TermQ = termQ.data();
    sd.SessionType = SSF_TYPE_PM;
    ULONG session = 0;
    return DosStartSession(&sd, &session, pid);
}

TEST_F(ProcessSessions, CopyCarriesThePmMarkAndItsExitStatusComesBack) {
    HQUEUE queue = 0;
    ASSERT_EQ(DosCreateQueue(&queue, QUE_FIFO, "\\QUEUES\\TASKHERD\\TEST"), NO_ERROR);
    HQUEUE twice = 0;
    // The same name in lower case counts as a duplicate, so queue names ignore case.
    EXPECT_EQ(DosCreateQueue(&twice, QUE_FIFO, "\\queues\\taskherd\\test"), ERROR_QUE_DUPLICATE);
    REQUESTDATA request{};
    ULONG length = 0;
    PVOID notice = nullptr;
    BYTE priority = 0;
    // Before a session has been started, even a read with DCWW_WAIT has to come back with "empty"
    // and not block.
    EXPECT_EQ(DosReadQueue(queue, &request, &length, &notice, 0, DCWW_WAIT, &priority, 0),
              ERROR_QUE_EMPTY);
    PID pid = 0;
    // The shell expands the variable itself, so a mark of 1 becomes exit status 1, the resultCode
    // checked below.
    ASSERT_EQ(start("\\QUEUES\\TASKHERD\\TEST", "-c \"exit $TASKHERD_HOST_PM_COPY\"", &pid),
              NO_ERROR);
    ASSERT_EQ(DosReadQueue(queue, &request, &length, &notice, 0, DCWW_WAIT, &priority, 0),
              NO_ERROR);
    EXPECT_EQ(request.pid, pid);
    ASSERT_EQ(length, sizeof(TERMNOTICE));
    EXPECT_EQ(static_cast<const TERMNOTICE*>(notice)->resultCode, 1U);
    EXPECT_EQ(DosCloseQueue(queue), NO_ERROR);
    EXPECT_EQ(DosCloseQueue(queue), ERROR_QUE_INVALID_HANDLE);
    // Closing the queue removed its name, so a start that asks for it is refused.
    EXPECT_EQ(start("\\QUEUES\\TASKHERD\\TEST", "-c true", &pid), ERROR_QUE_NAME_NOT_EXIST);
}

}  // namespace
