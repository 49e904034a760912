// Loading a system file: defaults, number spellings, the fault line of a bad
// file (which stays untouched), and what survives a write back.
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <string_view>

#include "platform/os2.h"
#include "platform/sim/sim_testing.h"
#include "sim_fixture.h"

namespace {

// Feeds small JSON texts to the simulated backend and checks what it makes of them through the
// OS/2 calls a tool would use. Texts that load go through start and are then queried; those that
// must not load go through start_failing or failed_start, which expect code 1 and have the line on
// stderr compared whole. The later tests turn to the write back: a call leaves a change pending,
// platform_finish puts it in the file, and the file is read again. Stamps taken before and after
// tell whether the file was touched at all.
struct Stamp {
    ino_t ino;
    timespec mtime;
};

Stamp stamp_of(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return {st.st_ino, st.st_mtim};
}

// Inode and time cover both ways of writing: a rename over the path brings a new inode, a write in
// place keeps the inode but moves the time. Nanoseconds count because a whole test can fit within
// one second.
bool same(const Stamp& a, const Stamp& b) {
    return a.ino == b.ino && a.mtime.tv_sec == b.mtime.tv_sec && a.mtime.tv_nsec == b.mtime.tv_nsec;
}

}  // namespace

using SimLoadTest = SimTest;

TEST_F(SimLoadTest, EmptyFileGivesTheDefaults) {
    start("{}");
    PPIB pib = nullptr;
    PTIB tib = nullptr;
    ASSERT_EQ(DosGetInfoBlocks(&tib, &pib), NO_ERROR);
    EXPECT_EQ(pib->pib_ulpid, 64u);
    EXPECT_EQ(pib->pib_ulppid, 18u);
    EXPECT_EQ(pib->pib_ultype, PT_WINDOWABLEVIO);

    ULONG drive = 0;
    // First and last index are the same, so exactly one value is returned. Drives count from A: as
    // 1, which makes 3 drive C:.
    EXPECT_EQ(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &drive, sizeof drive), NO_ERROR);
    EXPECT_EQ(drive, 3u);
    std::string answers;
    EXPECT_EQ(platform_system_message("OSO001.MSG", 0, &answers), NO_ERROR);
    EXPECT_EQ(answers, "Y N A R I\r\n");
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 1024);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 768);
    EXPECT_NE(WinInitialize(0), 0u);
    // A null buffer of length 0 asks only for the number of entries.
    EXPECT_EQ(WinQuerySwitchList(1, nullptr, 0), 0u);

    DATETIME dt{};
    ASSERT_EQ(DosGetDateTime(&dt), NO_ERROR);
    // The time can be compared exactly, down to the hundredth, because the default clock moves
    // with DosSleep and not with real time.
    EXPECT_EQ(dt.hours, 12);
    EXPECT_EQ(dt.minutes, 0);
    EXPECT_EQ(dt.hundredths, 0);

    HMODULE doscalls = 0;
    PFN fn = nullptr;
    ASSERT_EQ(DosQueryModuleHandle("DOSCALLS", &doscalls), NO_ERROR);
    // The name is null because the function is looked up by its ordinal.
    EXPECT_EQ(DosQueryProcAddr(doscalls, ORD_DOSQUERYSYSSTATE, nullptr, &fn), NO_ERROR);

    HFILE h = 0;
    ULONG action = 0;
    // Two opens with opposite defaults: the SYSLEVEL file on the boot drive is there without being
    // listed, the fastio driver is not.
    EXPECT_EQ(DosOpen("C:\\OS2\\INSTALL\\SYSLEVEL.OS2", &h, &action, 0, 0, 1, 0xC0, nullptr),
              NO_ERROR);
    EXPECT_EQ(DosOpen("/dev/fastio$", &h, &action, 0, 4, 1, 0xC0, nullptr), ERROR_OPEN_FAILED);
}

TEST_F(SimLoadTest, NumbersMayBeSpelledAsNumbersOrStrings) {
    // Each spelling is the same value, 6 * 16 + 4 = 100. The prefix may be 0x or 0X, and start may
    // be called again within one test.
    for (const char* spelling : {"100", "\"100\"", "\"0x64\"", "\"0X64\""}) {
        SCOPED_TRACE(spelling);
        start(std::string(R"({"self": {"pid": )") + spelling + "}}");
        PPIB pib = nullptr;
        DosGetInfoBlocks(nullptr, &pib);
        EXPECT_EQ(pib->pib_ulpid, 100u);
    }
    // The handle needs all 32 bits unsigned, while positions are signed, so a string may hold "-5"
    // as well as "0x10".
    start(R"({"switchList": [{"hwnd": "0x80000010", "x": "-5", "y": -7, "cx": "0x10"}]})");
    SWP swp{};
    ASSERT_TRUE(WinQueryWindowPos(0x80000010, &swp));
    EXPECT_EQ(swp.x, -5);
    EXPECT_EQ(swp.y, -7);
    EXPECT_EQ(swp.cx, 16);
    // A frame's client window has the handle after the frame's: 0x80000010 gives 0x80000011.
    EXPECT_EQ(WinWindowFromID(0x80000010, FID_CLIENT), 0x80000011u);
}

// The fault is only the part after "taskherd: PATH: ", since the path differs from run to run; the
// test puts the prefix in front.
struct BadFile {
    std::string text;
    std::string fault;
};

// Names a case by the field its fault names, so test names stay readable.
void PrintTo(const BadFile& f, std::ostream* os) {
    // Everything up to the first colon is used, or the whole fault if it has none, with other
    // characters turned into underscores: "processes[2].pid: expected a number" prints as
    // processes_2__pid.
    std::string_view fault = f.fault;
    for (char c : fault.substr(0, fault.find(':')))
        *os << (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
}

class SimBadFileTest : public SimTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(SimBadFileTest, NamesTheFaultAndLeavesTheFileAlone) {
    std::string err;
    ASSERT_EQ(start_failing(GetParam().text, &err), 1);
    EXPECT_EQ(err, "taskherd: " + path_ + ": " + GetParam().fault + "\n");
    EXPECT_EQ(read_raw(), GetParam().text);
    // A start that fails must end before it creates the lock file, so nothing is left beside the
    // system file.
    EXPECT_FALSE(std::filesystem::exists(path_ + ".lock"));
}

// Duplicates are found by value and after defaults: 5 equals "0x5", and an entry without hwnd at
// position 0 already holds 0x80000100. Columns count from 1: {"x": and its space take 6, so 5000
// digits end at column 5006, and the 64th bracket stands at column 70, one level too deep because
// the outer object counts. Quoted text stops after 40 bytes counted before escaping: the escape
// byte, "[2J" and 36 letters make 40.
INSTANTIATE_TEST_SUITE_P(
    Faults, SimBadFileTest,
    ::testing::Values(
        BadFile{R"({"processes": [{}, {"pid": 2}, {"pid": "abc"}]})",
                "processes[2].pid: expected a number"},
        BadFile{R"({"self": {"pid": -1}})", "self.pid: expected a number from 0 to 65535"},
        BadFile{R"({"self": {"ppid": "0x10000"}})", "self.ppid: expected a number from 0 to 65535"},
        BadFile{R"({"processes": [{"pid": 70000}]})",
                "processes[0].pid: expected a number from 0 to 65535"},
        BadFile{R"({"processes": [{"ppid": 65536}]})",
                "processes[0].ppid: expected a number from 0 to 65535"},
        BadFile{R"({"switchList": [{"pid": 65536}]})",
                "switchList[0].pid: expected a number from 0 to 65535"},
        BadFile{R"({"timeline": [{"endProcess": 65536}]})",
                "timeline[0].endProcess: expected a number from 0 to 65535"},
        BadFile{R"({"self": {"type": 1.5}})", "self.type: expected a whole number"},
        BadFile{R"({"switchList": [{"x": 2147483648}]})",
                "switchList[0].x: expected a number from -2147483648 to 2147483647"},
        BadFile{R"({"processes": [{"threads": 65536}]})",
                "processes[0].threads: expected a number from 0 to 65535"},
        BadFile{R"({"switchList": [{"state": "iconic"}]})",
                R"(switchList[0].state: expected "normal", "minimized" or "maximized")"},
        BadFile{R"({"pm": {"available": 1}})", "pm.available: expected true or false"},
        BadFile{R"({"pm": {"screen": [800]}})", "pm.screen: expected [cx, cy]"},
        BadFile{R"({"pm": {"screen": [800, -600]}})",
                "pm.screen[1]: expected a number from 0 to 2147483647"},
        BadFile{R"({"system": {"modules": ["SECURIT2", 2]}})",
                "system.modules[1]: expected a string"},
        BadFile{R"({"system": {"sysLevel": {"C": "GB"}}})",
                R"(system.sysLevel.C: expected a string of one character or "")"},
        BadFile{R"({"system": {"sysStateService": 32}})",
                R"(system.sysStateService: expected "32", "16" or "none")"},
        BadFile{R"({"clock": {"start": "24:00:00.00"}})",
                R"(clock.start: expected a time of day "HH:MM:SS.hh")"},
        BadFile{R"({"processes": [{"pid": 5}, {"pid": "0x5"}]})",
                "processes[1].pid: duplicate of processes[0].pid"},
        BadFile{R"({"switchList": [{}, {"hwnd": "0x80000100"}]})",
                "switchList[1].hwnd: duplicate of switchList[0].hwnd"},
        BadFile{R"({"timeline": [{"atMs": 5}]})",
                "timeline[0]: expected one of addEntry, addProcess or endProcess"},
        BadFile{R"({"timeline": [{"addEntry": {"title": 5}}]})",
                "timeline[0].addEntry.title: expected a string"},
        BadFile{R"({"processes": {}})", "processes: expected an array"},
        BadFile{"[1]", "the top level: expected an object"},
        BadFile{"{\n  \"self\": {\"pid\": 1,}\n}",
                "line 2, column 21: syntax error while parsing object key - unexpected '}'; "
                "expected string literal"},
        BadFile{"",
                "line 1, column 1: syntax error while parsing value - unexpected end of "
                "input; expected '[', '{', or a literal"},
        // Numbers that no double holds, nesting past the limit, and fault
        // lines that quote a few dozen bytes at most, unprintable ones escaped.
        BadFile{R"({"self": {"pid": 1e400}})",
                "line 1, column 22: number overflow parsing '1e400'"},
        BadFile{"{\"x\": " + std::string(5000, '7') + "}",
                "line 1, column 5006: number overflow parsing '" + std::string(40, '7') + "...'"},
        BadFile{"{\"x\": " + std::string(64, '[') + std::string(64, ']') + "}",
                "line 1, column 70: nested deeper than 64 levels"},
        BadFile{"{\"x\": \"" + std::string(5000, 'a'),
                "line 1, column 5008: syntax error while parsing value - invalid string: "
                "missing closing quote; last read: '\"" +
                    std::string(39, 'a') + "...'"},
        BadFile{"{\"x\": \"\xC3\xA4\xFF\"}",
                "line 1, column 10: syntax error while parsing value - invalid string: "
                "ill-formed UTF-8 byte; last read: '\"\\xC3\\xA4\\xFF'"},
        BadFile{"{\"system\": {\"sysLevel\": {\"\\u001b[2J" + std::string(60, 'd') + "\": \"\"}}}",
                "system.sysLevel.\\x1B[2J" + std::string(36, 'd') +
                    "...: expected a drive letter as the name"}));

TEST_F(SimLoadTest, NestingUpToTheLimitLoadsAndIsWrittenBack) {
    // The outer object is level 1, so 63 arrays inside it reach 64, the deepest nesting that
    // loads.
    start("{\"x\": " + std::string(63, '[') + std::string(63, ']') + "}");
    // The sleep is there to give platform_finish something to write; without a change the file
    // would stay as it was and the test would only read back its own text.
    DosSleep(1);
    platform_finish();
    EXPECT_EQ(file()["x"].dump(), std::string(63, '[') + std::string(63, ']'));
}

namespace {

// Starts the backend on the file TASKHERD_SYSTEM names, which must fail with
// exit code 1; returns what it printed.
std::string failed_start() {
    // Several starts run in one test process, so the state of the one before has to go first.
    sim_reset();
    // Built like the arguments of main: a writable name and a null pointer at the end.
    char name[] = "taskherd";
    char* argv[] = {name, nullptr};
    // Capturing has to begin before the start and lasts until GetCapturedStderr, so the returned
    // text is just what the start printed.
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform_start(1, argv), 1);
    return testing::internal::GetCapturedStderr();
}

}  // namespace

// What is not a regular file, or is larger than the limit, is refused before
// it is read: a FIFO would block for ever, a device read until memory ends.
TEST_F(SimLoadTest, RefusesWhatIsNotARegularFile) {
    std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& target : {fifo, std::string("/dev/zero")}) {
        // Points the backend away from the fixture's own file for this start.
        setenv("TASKHERD_SYSTEM", target.c_str(), 1);
        EXPECT_EQ(failed_start(), "taskherd: " + target + ": not a regular file\n");
    }
}

TEST_F(SimLoadTest, RefusesAFileLargerThan256MiB) {
    write_raw("{}");
    // Extends the file to 268435457 bytes, one more than 256 * 1024 * 1024, without writing that
    // much data.
    ASSERT_EQ(truncate(path_.c_str(), (off_t{256} << 20) + 1), 0);
    EXPECT_EQ(failed_start(), "taskherd: " + path_ + ": larger than 256 MiB\n");
}

TEST_F(SimLoadTest, CopyIdentityAbove16BitsIsRefused) {
    // The system file itself is valid, so the refusal can only come from the identity.
    write_raw("{}");
    // One value for each way to fail: a pid just past 65535, a ppid past it, and a missing second
    // number.
    for (const char* identity : {"65536,64", "65,70000", "65"}) {
        setenv("TASKHERD_SIM_SELF", identity, 1);
        EXPECT_EQ(failed_start(), "taskherd: TASKHERD_SIM_SELF: expected \"pid,ppid\"\n")
            << identity;
    }
    // The environment belongs to the process, not the test; left set, the variable would make
    // later starts fail too.
    unsetenv("TASKHERD_SIM_SELF");
}

TEST_F(SimLoadTest, MissingFileGivesTheSystemErrorText) {
    // Nothing has written the file yet, so the error text is the one for a path that does not
    // exist.
    EXPECT_EQ(failed_start(), "taskherd: " + path_ + ": No such file or directory\n");
}

TEST_F(SimLoadTest, FileThatTurnsInvalidEndsTheToolWithoutWriting) {
    start(R"({"switchList": [{}]})");
    WinSetWindowPos(0x80000100, 0, 0, 0, 0, 0, SWP_MINIMIZE);  // pending, not yet written
    write_raw("{\"self\": ");
    // EXPECT_EXIT runs the call in a child process. The backend in this process therefore stays
    // alive, with its change still pending, for the steps below. The text is 9 characters long, so
    // it ends at column 10.
    EXPECT_EXIT(DosSleep(0), ::testing::ExitedWithCode(1),
                "^taskherd: .*system.json: line 1, column 10: syntax error");
    // Had the child written its pending minimize on the way out, the broken text would have been
    // replaced.
    EXPECT_EQ(read_raw(), "{\"self\": ");

    // This time the JSON parses but a field is out of range, and a query, not a sleep, is what
    // notices it.
    write_raw(R"({"switchList": [{"pid": -3}]})");
    EXPECT_EXIT(WinQuerySwitchList(1, nullptr, 0), ::testing::ExitedWithCode(1),
                "switchList\\[0\\].pid: expected a number from 0 to 65535");
    std::filesystem::remove(path_);
    // Without the wait the next call could still be answered from what was loaded before the file
    // went away.
    let_the_backend_look();
    EXPECT_EXIT(DosSleep(0), ::testing::ExitedWithCode(1), "No such file or directory");
}

TEST_F(SimLoadTest, WriteBackKeepsUnknownFieldsAndSpellings) {
    start(R"({"extra": {"list": [1, "two"]},
              "processes": [{"pid": "0x12", "note": "mine"}],
              "switchList": [{"hwnd": "0x80000010", "pid": 18, "hint": true}]})");
    // Any change would do; it is needed because platform_finish writes only when something is
    // pending.
    ASSERT_TRUE(WinSetWindowPos(0x80000010, 0, 0, 0, 0, 0, SWP_MAXIMIZE));
    platform_finish();
    Json doc = file();
    EXPECT_EQ(doc["extra"], Json::parse(R"({"list": [1, "two"]})"));
    // The backend reads this as 18 but must give back the string, not the number. Only the state
    // of the entry below is new.
    EXPECT_EQ(doc["processes"][0]["pid"], "0x12");
    EXPECT_EQ(doc["processes"][0]["note"], "mine");
    EXPECT_EQ(doc["switchList"][0]["hwnd"], "0x80000010");
    EXPECT_EQ(doc["switchList"][0]["hint"], true);
    EXPECT_EQ(doc["switchList"][0]["state"], "maximized");
}

TEST_F(SimLoadTest, CallsThatChangeNothingNeverWrite) {
    start(R"({"processes": [{"pid": 18, "module": "C:\\OS2\\CMD.EXE"}],
              "switchList": [{"pid": 18, "title": "OS/2 Window"}]})");
    // Taken after start, which writes the file itself, and before the first query.
    Stamp before = stamp_of(path_);
    std::vector<BYTE> buf(4096);
    HMODULE doscalls = 0;
    PFN fn = nullptr;
    DosQueryModuleHandle("DOSCALLS", &doscalls);
    DosQueryProcAddr(doscalls, ORD_DOSQUERYSYSSTATE, nullptr, &fn);
    reinterpret_cast<PFN_DOSQUERYSYSSTATE>(fn)(0x17, 0, 0, 0, buf.data(), 4096);
    WinQuerySwitchList(1, reinterpret_cast<PSWBLOCK>(buf.data()), 4096);
    SWP swp{};
    WinQueryWindowPos(0x80000100, &swp);
    DATETIME dt{};
    DosGetDateTime(&dt);
    // Finishing is part of the check: with nothing pending it must neither replace the file nor
    // create the lock.
    platform_finish();
    EXPECT_TRUE(same(before, stamp_of(path_)));
    EXPECT_FALSE(std::filesystem::exists(path_ + ".lock"));
}
