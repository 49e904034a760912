// The host's process-status service and module names, checked against /proc
// and pgrep.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

#include "platform/host/host_parts.h"
#include "process_children.h"

namespace {

using ProcessSnapshot = HostProcessTest;

// Compares the process-status service, and the module names behind its handles, with what /proc
// and pgrep say of the same processes. The usual path is to start children, take a snapshot, index
// it by pid and follow a record's hMte through module_name to the path of an executable. Handles
// outlive the snapshot they came from, so several tests end or change a process between the
// reading and the question, and the order of those steps is what they test. Of two records with
// one pid the index keeps the first, so a table smaller than the list reveals a duplicate.
std::map<ULONG, Record> by_pid(const std::vector<Record>& records) {
    std::map<ULONG, Record> out;
    for (const Record& r : records) out.emplace(r.pid, r);
    return out;
}

std::string upper(std::string s) {
    // toupper is undefined for negative values other than EOF, which a plain char of a non-ASCII
    // path can be; hence the cast.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The pids whose module name is an executable called `name`.
std::set<pid_t> running(const std::vector<Record>& records, const std::string& name) {
    std::set<pid_t> out;
    // The slash makes the whole file name count: "/SLEEP" matches "/USR/BIN/SLEEP" but not
    // "/USR/BIN/USLEEP".
    std::string tail = "/" + upper(name);
    for (const Record& r : records) {
        std::string module;
        // Processes whose name cannot be had are passed over. The length test keeps the
        // subtraction below from wrapping around for a module shorter than the tail.
        if (module_name(r.hMte, &module) != NO_ERROR || module.size() < tail.size()) continue;
        if (module.compare(module.size() - tail.size(), tail.size(), tail) == 0)
            out.insert(static_cast<pid_t>(r.pid));
    }
    return out;
}

TEST_F(ProcessSnapshot, HoldsThisProcessItsParentAndAChildInPidOrder) {
    Child child({"sleep", "30"});
    std::vector<Record> records = take_snapshot();
    // Equal neighbours still pass as sorted, so duplicates are left to the size check that
    // follows.
    EXPECT_TRUE(std::is_sorted(records.begin(), records.end(),
                               [](const Record& a, const Record& b) { return a.pid < b.pid; }));
    std::map<ULONG, Record> table = by_pid(records);
    ASSERT_EQ(table.size(), records.size()) << "a pid is listed twice";
    for (pid_t pid : {getpid(), getppid(), child.pid()}) {
        // This must come before the lookups: operator[] would add an empty record for a missing
        // pid and compare that.
        ASSERT_TRUE(table.count(static_cast<ULONG>(pid))) << pid;
        EXPECT_EQ(static_cast<long>(table[pid].ppid), proc_ppid(pid)) << pid;
        EXPECT_GE(table[pid].cTCB, 1U);
    }
    EXPECT_EQ(table[getpid()].ppid, static_cast<ULONG>(getppid()));
    EXPECT_EQ(table[child.pid()].ppid, static_cast<ULONG>(getpid()));
    EXPECT_EQ(table[child.pid()].cTCB, 1U);
    std::string module;
    ASSERT_EQ(module_name(table[child.pid()].hMte, &module), NO_ERROR);
    EXPECT_EQ(module, upper(proc_exe(child.pid())));
}

TEST_F(ProcessSnapshot, PidsAndParentsAgreeWithProc) {
    std::vector<Record> records = take_snapshot();
    ASSERT_GT(records.size(), 2U);
    std::size_t checked = 0;
    for (const Record& r : records) {
        long ppid = proc_ppid(static_cast<pid_t>(r.pid));
        if (ppid < 0) continue;  // ended meanwhile
        // A process whose parent ended meanwhile has a new parent.
        char parent = proc_state(static_cast<pid_t>(r.ppid));
        // A difference is excused when the listed parent is gone or a zombie. If the record says
        // 500, /proc now says 1 and 500 has no stat file, the child was handed on after the
        // snapshot; with 500 still alive the difference is an error.
        if (ppid != static_cast<long>(r.ppid) && (parent == 0 || parent == 'Z')) continue;
        EXPECT_EQ(static_cast<long>(r.ppid), ppid) << r.pid;
        ++checked;
    }
    // Fails the test if every record was skipped, which would otherwise pass without a comparison.
    EXPECT_GT(checked, 0U);
}

// A copy of sleep under a name of this test's own, so that no other test's
// processes come and go between the two looks.
std::string private_sleep() {
    // pgrep matches the kernel's process name, which is cut to 15 characters. Six letters and a
    // pid of up to seven digits make 13, so the name stays whole.
    std::string name = "thsnap" + std::to_string(getpid());
    std::filesystem::path dir = std::filesystem::temp_directory_path() / (name + ".d");
    std::filesystem::create_directories(dir);
    std::filesystem::path copy = dir / name;
    std::filesystem::copy_file(std::filesystem::canonical("/bin/sleep"), copy,
                               std::filesystem::copy_options::overwrite_existing);
    return copy.string();
}

TEST_F(ProcessSnapshot, ProcessesOfAnExecutableAreThoseOfPgrep) {
    std::string sleep = private_sleep();
    std::string name = std::filesystem::path(sleep).filename();
    Child a({sleep, "30"});
    Child b({sleep, "30"});
    Child c({sleep, "30"});
    ASSERT_TRUE(eventually([&] { return pgrep_exact(name).size() == 3; }));
    EXPECT_EQ(running(take_snapshot(), name), pgrep_exact(name));
    // Agreement alone would also hold for two equally wrong sets, so the result is tied to the
    // three children as well.
    EXPECT_EQ(pgrep_exact(name), (std::set<pid_t>{a.pid(), b.pid(), c.pid()}));
}

TEST_F(ProcessSnapshot, TerminalDecidesTheType) {
    // O_NOCTTY, here and for the slave, keeps the terminal from becoming the controlling one of
    // the test process itself.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    // setsid --ctty makes the pseudo-terminal on stdin the controlling one
    // (in a session of its own, without forking, as it leads no group).
    Child onPty({"setsid", "--ctty", "sleep", "30"}, {.stdinFd = slave});
    Child detached({"sleep", "30"}, {.newSession = true});
    // The child holds its own copy as stdin. The master has to stay open until the snapshot is
    // taken, since closing it hangs up the terminal and would end the sleep.
    close(slave);
    // setsid takes the terminal before it runs the command, so once the executable is sleep the
    // type is settled.
    ASSERT_TRUE(eventually([&] { return proc_exe(onPty.pid()).ends_with("/sleep"); }));
    std::map<ULONG, Record> table = by_pid(take_snapshot());
    EXPECT_EQ(table[onPty.pid()].type, PT_WINDOWABLEVIO);
    EXPECT_EQ(table[detached.pid()].type, PT_DETACHED);
    close(master);
}

TEST_F(ProcessSnapshot, TooSmallBufferGives111ForBothServices) {
    HMODULE doscalls = 0;
    ASSERT_EQ(DosQueryModuleHandle("DOSCALLS", &doscalls), NO_ERROR);
    PFN pfn32 = nullptr;
    PFN pfn16 = nullptr;
    ASSERT_EQ(DosQueryProcAddr(doscalls, ORD_DOSQUERYSYSSTATE, nullptr, &pfn32), NO_ERROR);
    ASSERT_EQ(DosQueryProcAddr(doscalls, ORD_DOSQPROCSTATUS16, nullptr, &pfn16), NO_ERROR);
    // The 16-bit service is called through pfn16 further down, so the test also relies on a
    // refused ordinal leaving the pointer as it was.
    EXPECT_EQ(DosQueryProcAddr(doscalls, 1, nullptr, &pfn16), ERROR_INVALID_ORDINAL);
    auto sys32 = reinterpret_cast<PFN_DOSQUERYSYSSTATE>(pfn32);
    auto sys16 = reinterpret_cast<PFN_DOSQPROCSTATUS16>(pfn16);
    // Room for the head and two bare process records, with none for their threads, cannot hold
    // even this process and its parent.
    std::vector<BYTE> buf(sizeof(QSPTRREC) + 2 * sizeof(QSPREC));
    EXPECT_EQ(sys32(QS_PROCESS, 0, 0, 0, buf.data(), static_cast<ULONG>(buf.size())),
              ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(sys16(buf.data(), static_cast<USHORT>(buf.size())), ERROR_BUFFER_OVERFLOW);
    // The size it needs is left in the buffer, and a buffer of that size fits.
    ASSERT_EQ(sys32(QS_PROCESS, 0, 0, 0, buf.data(), static_cast<ULONG>(buf.size())),
              ERROR_BUFFER_OVERFLOW);
    // Two ULONGs stand at the start of the buffer after an overflow: the tag, then the size in
    // bytes.
    ULONG left[2] = {};
    std::memcpy(left, buf.data(), sizeof left);
    EXPECT_EQ(left[0], QS_SIZE_NEEDED_TAG);
    EXPECT_GT(left[1], buf.size());
    buf.resize(left[1]);
    EXPECT_EQ(sys32(QS_PROCESS, 0, 0, 0, buf.data(), left[1]), NO_ERROR);
}

// Searches a raw buffer with the same stride as take_snapshot, whose own retry loop would hide
// which call did the reading.
bool lists(const std::vector<BYTE>& buf, pid_t pid) {
    QSPTRREC head;
    std::memcpy(&head, buf.data(), sizeof head);
    for (const BYTE* at = reinterpret_cast<const BYTE*>(head.pProcRec);;) {
        QSPREC r;
        std::memcpy(&r, at, sizeof r);
        if (r.RecType == QS_RECTYPE_END) return false;
        if (r.pid == static_cast<ULONG>(pid)) return true;
        at += sizeof r + r.cTCB * sizeof(QSTREC);
    }
}

// A buffer grown step by step costs one reading of /proc: the retry with a
// larger buffer gets the reading that did not fit, however long it took.
TEST_F(ProcessSnapshot, RetryWithALargerBufferGetsTheReadingThatDidNotFit) {
    HMODULE doscalls = 0;
    PFN pfn = nullptr;
    ASSERT_EQ(DosQueryModuleHandle("DOSCALLS", &doscalls), NO_ERROR);
    ASSERT_EQ(DosQueryProcAddr(doscalls, ORD_DOSQUERYSYSSTATE, nullptr, &pfn), NO_ERROR);
    auto service = reinterpret_cast<PFN_DOSQUERYSYSSTATE>(pfn);
    BYTE tiny[64];
    ASSERT_EQ(service(QS_PROCESS, 0, 0, 0, tiny, sizeof tiny), ERROR_BUFFER_OVERFLOW);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // Started after the overflow, this child is the marker: missing from the next answer, it shows
    // that the earlier reading was handed out.
    Child child({"sleep", "30"});
    // 1 << 22 is 4194304 bytes, meant to take the whole table in one call.
    std::vector<BYTE> buf(1 << 22);
    auto size = static_cast<ULONG>(buf.size());
    ASSERT_EQ(service(QS_PROCESS, 0, 0, 0, buf.data(), size), NO_ERROR);
    EXPECT_FALSE(lists(buf, child.pid()));
    // A call that is no retry reads the table again.
    ASSERT_EQ(service(QS_PROCESS, 0, 0, 0, buf.data(), size), NO_ERROR);
    EXPECT_TRUE(lists(buf, child.pid()));
}

TEST_F(ProcessSnapshot, ModuleNameFailsOnceTheProcessHasEnded) {
    Child child({"sleep", "30"});
    std::map<ULONG, Record> table = by_pid(take_snapshot());
    HMODULE h = table[child.pid()].hMte;
    std::string module;
    ASSERT_EQ(module_name(h, &module), NO_ERROR);
    char shortBuf[4];
    // Even "/BIN/SLEEP" needs 11 bytes with its terminator. The handle is good here, so the error
    // must be about the length and not the handle.
    EXPECT_EQ(DosQueryModuleName(h, sizeof shortBuf, shortBuf), ERROR_BAD_LENGTH);
    kill(child.pid(), SIGKILL);
    // Not reaped yet: a zombie runs nothing.
    ASSERT_TRUE(eventually([&] { return proc_state(child.pid()) == 'Z'; }));
    EXPECT_EQ(module_name(h, &module), ERROR_INVALID_HANDLE);
    // This reaps the zombie, so the last check meets a pid with no /proc entry at all.
    ASSERT_EQ(child.wait_for_signal(), SIGKILL);
    EXPECT_EQ(module_name(h, &module), ERROR_INVALID_HANDLE);
}

// A process asked for alone names what it runs, so that a window's owner
// needs no reading of every process; once the table is read, the ask gives
// the reading's handle, and the earlier handle still names its process.
TEST_F(ProcessSnapshot, ProcessAskedForAloneNamesItsExecutable) {
    Child child({"sleep", "30"});
    Child other({"tail", "-f", "/dev/null"});
    ASSERT_TRUE(eventually([&] { return proc_exe(child.pid()).ends_with("/sleep"); }));
    ASSERT_TRUE(eventually([&] { return proc_exe(other.pid()).ends_with("/tail"); }));
    std::vector<Record> one = take_snapshot(child.pid());
    // Asked before the first handle is used, so that a second single ask is shown not to displace
    // the first.
    std::vector<Record> another = take_snapshot(other.pid());
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(another.size(), 1u);
    EXPECT_EQ(one[0].pid, static_cast<ULONG>(child.pid()));
    std::string module;
    ASSERT_EQ(module_name(one[0].hMte, &module), NO_ERROR);
    EXPECT_EQ(module, upper(proc_exe(child.pid())));
    ASSERT_EQ(module_name(another[0].hMte, &module), NO_ERROR);
    EXPECT_EQ(module, upper(proc_exe(other.pid())));
    std::map<ULONG, Record> table = by_pid(take_snapshot());
    ASSERT_EQ(module_name(one[0].hMte, &module), NO_ERROR);
    EXPECT_EQ(module, upper(proc_exe(child.pid())));
    ASSERT_EQ(module_name(table[other.pid()].hMte, &module), NO_ERROR);
    EXPECT_EQ(module, upper(proc_exe(other.pid())));
    EXPECT_EQ(take_snapshot(other.pid()).at(0).hMte, table[other.pid()].hMte);
}

// What a process runs is read when its name is first asked for: one that
// ended before that has a handle but no name, and no script.
TEST_F(ProcessSnapshot, ModuleNameFailsForAProcessThatEndedBeforeTheFirstAsk) {
    std::map<ULONG, Record> table;
    {
        Child child({"sleep", "30"});
        ASSERT_TRUE(eventually([&] { return proc_exe(child.pid()).ends_with("/sleep"); }));
        table = by_pid(take_snapshot());
        kill(child.pid(), SIGKILL);
        ASSERT_TRUE(eventually([&] { return proc_state(child.pid()) == 'Z'; }));
        HMODULE h = table[child.pid()].hMte;
        ASSERT_NE(h, 0u);
        std::string module;
        EXPECT_EQ(module_name(h, &module), ERROR_INVALID_HANDLE);
    }
    // The first child was a zombie when asked about and was reaped at the end of its block. This
    // one is reaped before the question, and the script is asked for ahead of the name.
    Child other({"sleep", "30"});
    table = by_pid(take_snapshot());
    HMODULE h = table[other.pid()].hMte;
    kill(other.pid(), SIGKILL);
    ASSERT_EQ(other.wait_for_signal(), SIGKILL);
    char script[260];
    EXPECT_EQ(DosQueryModuleAlias(h, 0, sizeof script, script), ERROR_INVALID_HANDLE);
    std::string module;
    EXPECT_EQ(module_name(h, &module), ERROR_INVALID_HANDLE);
}

TEST_F(ProcessSnapshot, ModuleNameFailsOnceTheProcessRunsSomethingElse) {
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    // The shell waits in read until the pipe delivers a line, so the snapshot is sure to find sh.
    // The exec then keeps the pid, and what changes is the executable alone.
    Child child({"sh", "-c", "read line; exec sleep 30"}, {.stdinFd = gate[0]});
    close(gate[0]);
    std::map<ULONG, Record> table = by_pid(take_snapshot());
    HMODULE h = table[child.pid()].hMte;
    std::string module;
    ASSERT_EQ(module_name(h, &module), NO_ERROR);
    EXPECT_EQ(module, upper(proc_exe(child.pid())));
    ASSERT_EQ(write(gate[1], "go\n", 3), 3);
    close(gate[1]);
    ASSERT_TRUE(eventually([&] { return proc_exe(child.pid()).ends_with("/sleep"); }));
    EXPECT_EQ(module_name(h, &module), ERROR_INVALID_HANDLE);
    // A new snapshot names the new executable.
    table = by_pid(take_snapshot());
    ASSERT_EQ(module_name(table[child.pid()].hMte, &module), NO_ERROR);
    EXPECT_TRUE(module.ends_with("/SLEEP")) << module;
}

TEST_F(ProcessSnapshot, OwnModuleIsTheRunningBinaryAsItIsSpelled) {
    PTIB tib = nullptr;
    PPIB pib = nullptr;
    ASSERT_EQ(DosGetInfoBlocks(&tib, &pib), NO_ERROR);
    EXPECT_EQ(pib->pib_ulpid, static_cast<ULONG>(getpid()));
    EXPECT_EQ(pib->pib_ulppid, static_cast<ULONG>(getppid()));
    EXPECT_STREQ(pib->pib_pchcmd, "taskherd");
    EXPECT_EQ(pib->pib_ultype, host_display_available() ? PT_PM : PT_WINDOWABLEVIO);
    std::string module;
    ASSERT_EQ(module_name(pib->pib_hmte, &module), NO_ERROR);
    // Compared without upper(): our own path keeps its spelling, while the names of other
    // processes come in capitals.
    EXPECT_EQ(module, proc_exe(getpid()));
}

}  // namespace
