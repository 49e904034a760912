// The tool on real processes in a private pid namespace (unshare, as root):
// there the only processes are the ones a test starts, so that names as
// common as sleep or taskherd can be looked for without touching anything
// else. Each test runs one shell script in its own namespace and compares
// what it printed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Shell functions every script may use: `state NAME PID` prints whether the
// process runs ("NAME alive") or has ended ("NAME gone"; a zombie has ended).
constexpr const char* kPrelude = R"(
state() {
  s=$(sed 's/.*) //' /proc/$2/stat 2>/dev/null | cut -c1)
  if [ -n "$s" ] && [ "$s" != Z ]; then echo "$1 alive"; else echo "$1 gone"; fi
}
)";

class Namespace : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "a private pid namespace needs root";
        char dir[] = "/tmp/taskherd-ns-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // Runs `script` as pid 1 of a new pid namespace, in the test's directory,
    // with $T the tool and $D the directory; its standard output and error.
    std::string run(const std::string& script) {
        std::ofstream(dir_ / "script.sh") << kPrelude << "cd \"$D\"\n" << script;
        std::string out = (dir_ / "out.txt").string();
        pid_t pid = fork();
        if (pid == 0) {
            int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 1);
            dup2(fd, 2);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("TASKHERD_SYSTEM");
            setenv("TASKHERD_LANGUAGE", "eng", 1);
            setenv("T", TASKHERD_BINARY, 1);
            setenv("D", dir_.c_str(), 1);
            setenv("LEADER", LEADER_EXITS_BINARY, 1);
            std::string path = (dir_ / "script.sh").string();
            execlp("unshare", "unshare", "--pid", "--fork", "--mount-proc", "--kill-child", "sh",
                   path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path dir_;
};

// Only an interpreter that runs the script is found by its name: through its
// #! line or as a shell's operand; not a program that merely names the file.
TEST_F(Namespace, ScriptsOnlyWhereAnInterpreterRunsThem) {
    EXPECT_EQ(run(R"sh(
printf '#!/bin/sh\nwhile :; do sleep 0.1; done\n' > backup.sh; chmod +x backup.sh
tail -f backup.sh >/dev/null & TAIL=$!
perl -e 'sleep 30' backup.sh & PERLCODE=$!
sleep 0.3
$T /Q /E:backup.sh; echo query=$?
$T /K /E:backup.sh; echo kill=$?
./backup.sh & SHEBANG=$!
sh backup.sh & NAMED=$!
sleep 0.3
$T /Q /E:backup.sh; echo query=$?
$T /K /A /E:backup.sh; echo kill=$?
state tail $TAIL; state perl $PERLCODE; state shebang $SHEBANG; state named $NAMED
)sh"),
              "query=255\nkill=2\n"
              "error: no desktop found; looked for: sway, kwin, gnome, wlroots (WAYLAND_DISPLAY=), "
              "x11 (DISPLAY=).\r\nerror: Presentation Manager  not available\r\nquery=1\n"
              "kill=0\ntail alive\nperl alive\nshebang gone\nnamed gone\n");
}

// A process is found by the name it was started by: a link to a program, the
// applet of busybox, an absolute start path (normalised), a binary really
// called "x (deleted)", and "./" or "../" from the current directory.
TEST_F(Namespace, ProgramsByTheNameTheyWereStartedBy) {
    EXPECT_EQ(run(R"sh(
busybox sleep 30 & APPLET=$!
ln -s "$(command -v busybox)" sleep; ./sleep 30 & LINKED=$!
ln -s /usr/bin/sleep thnap; ./thnap 30 & NAP=$!
ln -s /usr/bin/sleep thpath; "$D/thpath" 30 & BYPATH=$!
cp /usr/bin/sleep "x (deleted)"; "./x (deleted)" 30 & DELETED=$!
cp /usr/bin/sleep thhere; ./thhere 30 & HERE=$!
mkdir sub
sleep 0.3
$T /K /E:thnap; echo nap=$?
$T /K "/E:$D//./thpath"; echo path=$?
$T /K "/E:x (deleted)"; echo deleted=$?
(cd sub && $T /K /E:../thhere); echo here=$?
state applet $APPLET; state linked $LINKED
$T /K /A /E:sleep; echo sleep=$?
state applet $APPLET; state linked $LINKED; state nap $NAP; state path $BYPATH
state deleted $DELETED; state here $HERE
)sh"),
              "nap=0\npath=0\ndeleted=0\nhere=0\napplet alive\nlinked alive\nsleep=0\n"
              "applet gone\nlinked gone\nnap gone\npath gone\ndeleted gone\nhere gone\n");
}

// A process whose main thread has ended, and one whose executable's path is
// longer than the kernel hands out, are found and killed.
TEST_F(Namespace, RarerProcessesAreFound) {
    EXPECT_EQ(run(R"sh(
$LEADER & LEADERLESS=$!
perl -e '$d = "d" x 200; for (1..22) { mkdir $d; chdir $d or die }
  system("cp", "/usr/bin/sleep", "thlong") == 0 or die; exec "./thlong", "30"' & LONG=$!
sleep 0.3
readlink /proc/$LEADERLESS/exe >/dev/null || echo no exe link of the main thread
readlink /proc/$LONG/exe >/dev/null 2>&1 || echo exe link too long
$T /K /E:$(basename $LEADER); echo leader=$?
$T /K /E:thlong; echo long=$?
state leader $LEADERLESS; state long $LONG
)sh"),
              "no exe link of the main thread\nexe link too long\n"
              "leader=0\nlong=0\nleader gone\nlong gone\n");
}

// The own session is the parent only while it is of the tool's own session
// and not the namespace's init; the tool ends another instance of itself but
// never itself.
TEST_F(Namespace, OwnSessionAndItself) {
    EXPECT_EQ(run(R"sh(
sh -c 'setsid $T /K; echo other-session=$?'
sh -c '{ sleep 0.2; exec $T /K 2>"$D/orphan.txt"; } & exit 0'
sleep 0.6; cat orphan.txt
$T /K; echo init=$?
sh -c '$T /Q; echo query=$?'
sh -c '$T /K; echo survived'; echo own=$?
$T /Q /WAIT:20 /E:thnosuch >/dev/null & OTHER=$!
sleep 0.3
$T /K /A /E:taskherd; echo self=$?
state other $OTHER
$T /K /A /E:taskherd; echo alone=$?
)sh"),
              "error: cannot determine pid of textmode session.\r\nother-session=255\n"
              "error: cannot determine pid of textmode session.\r\n"
              "error: cannot determine pid of textmode "
              "session.\r\ninit=255\nquery=0\nTerminated\nown=143\n"
              "self=0\nother gone\nalone=2\n");
}

}  // namespace
