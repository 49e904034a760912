// The switch list of a real X desktop: titles in every encoding, processes
// from this machine only, terminal windows as text-mode entries, control
// characters, visibility,
// windows we hid, vanished windows, and the desktop without a window manager.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/host/desktop/host_desktop_choice.h"
#include "x11_fixture.h"

using DesktopList = DesktopTest;

// All clients start before the first title is looked for, so they share the desktop and each case
// must be found among the others. A case passes once a listing holds exactly its UTF-8 form; the
// Latin-1 byte E9, for instance, must come out as C3 A9.
TEST_F(DesktopList, TitlesInEveryEncodingArrayAsUtf8) {
    struct Case {
        std::vector<std::string> args;
        std::string title;  // what the client is given
        std::string listed;
    };
    const Case cases[] = {
        {{}, "Plain \xe2\x82\xac title", "Plain \xe2\x82\xac title"},
        {{"-latin1"}, "Latin \xe9t\xe9", "Latin \xc3\xa9t\xc3\xa9"},
        {{"-compound"},
         "Compound Gr\xc3\xbc\xc3\x9f"
         "e",
         "Compound Gr\xc3\xbc\xc3\x9f"
         "e"},
        // Bytes that are no UTF-8 in a UTF8_STRING: a raw 0x9B is an 8-bit
        // CSI to a terminal, so it never reaches one.
        {{},
         "Raw \x9b"
         "31m \xe2\x82",
         "Raw \xef\xbf\xbd"
         "31m \xef\xbf\xbd"},
    };
    std::vector<unsigned long> windows;
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The program name, title option and title go in front, so the case's own options follow
        // them on the command line.
        args.insert(args.begin(), {TEST_CLIENT, "-title", c.title});
        x.spawn(args);
    }
    for (const Case& c : cases) {
        unsigned long w = 0;
        ASSERT_TRUE(eventually([&] {
            for (const SWENTRY& e : list()) {
                if (c.listed == e.swctl.szSwtitle) w = e.swctl.hwnd;
            }
            return w != 0;
        })) << c.listed;
    }
}

// Keeping just the first byte of the two-byte character would leave broken UTF-8, so the whole
// character has to go and 62 bytes remain.
TEST_F(DesktopList, LongTitlesAreCutOnACharacterBoundary) {
    // 62 ASCII bytes, then a two-byte character that would end at byte 64.
    std::string title = std::string(62, 'a') + "\xc3\xa9" + "tail";
    unsigned long w = client("long");
    ASSERT_NE(w, 0u);
    // The window is found under its short name first and retitled from outside; 8u makes xprop
    // write the property as UTF8_STRING.
    x.run("xprop -id " + std::to_string(w) + " -f _NET_WM_NAME 8u -set _NET_WM_NAME '" + title +
          "'");
    SWENTRY e{};
    // The first letter tells the new title from the old one, which starts with 'l', so the
    // comparison below does not read a listing from before the change.
    ASSERT_TRUE(eventually([&] { return entry(w, &e) && e.swctl.szSwtitle[0] == 'a'; }));
    EXPECT_EQ(std::string(e.swctl.szSwtitle), std::string(62, 'a'));
}

TEST_F(DesktopList, ProcessFromThePropertyOrFromTheServer) {
    pid_t withPid = 0, withoutPid = 0;
    unsigned long a = client("with pid", {}, &withPid);
    unsigned long b = client("without pid", {"-no-pid"}, &withoutPid);
    pid_t logo = x.spawn({"xlogo"});
    unsigned long c = x.wait_window("xlogo");
    // One missing window, reported as 0, makes the whole product 0.
    ASSERT_NE(a * b * c, 0u);
    // xprop prints "= " before a value, so not finding it means the property is absent. Without
    // this precondition the xlogo check below could pass on a pid the client had set itself.
    ASSERT_EQ(x.xprop(c, "_NET_WM_PID").find("= "), std::string::npos) << "xlogo sets a pid";
    SWENTRY e{};
    ASSERT_TRUE(entry(a, &e));
    EXPECT_EQ(e.swctl.idProcess, static_cast<PID>(withPid));
    EXPECT_EQ(e.swctl.bProgType, PROG_PM);
    // The switch handle is the window id itself, which is why other tests pass a window where a
    // switch handle is expected.
    EXPECT_EQ(e.hswitch, a);
    EXPECT_EQ(e.swctl.fbJump, 1u);
    ASSERT_TRUE(entry(b, &e));
    EXPECT_EQ(e.swctl.idProcess, static_cast<PID>(withoutPid));
    ASSERT_TRUE(entry(c, &e));
    EXPECT_EQ(e.swctl.idProcess, static_cast<PID>(logo));
    EXPECT_STREQ(e.swctl.szSwtitle, "xlogo");
}

TEST_F(DesktopList, TerminalWindowsAreTextModeEntriesOfTheTerminal) {
    struct Case {
        std::string locale, title, listed;
    };
    const Case cases[] = {
        {"C", "Term latin \xe9", "Term latin \xc3\xa9"},
        {"C.UTF-8", "Term utf8 \xe2\x82\xac", "Term utf8 \xe2\x82\xac"},
    };
    for (const Case& c : cases) {
        // cat waits on the terminal; no sleep process to confuse other tests' counts.
        pid_t term = x.spawn({"xterm", "-T", c.title, "-e", "cat"}, {{"LC_ALL", c.locale}});
        unsigned long w = x.wait_window_of(term);
        ASSERT_NE(w, 0u) << c.title;
        SWENTRY e{};
        // The title is compared after this wait, on the same entry that was seen with the
        // text-mode type.
        ASSERT_TRUE(
            eventually([&] { return entry(w, &e) && e.swctl.bProgType == PROG_WINDOWABLEVIO; }));
        // The terminal's own pid: /E:xterm finds it, and the program inside
        // reaches it as its parent.
        EXPECT_EQ(e.swctl.idProcess, static_cast<PID>(term));
        EXPECT_STREQ(e.swctl.szSwtitle, c.listed.c_str());
    }
}

TEST_F(DesktopList, PidsOnlyFromThisMachine) {
    // A live local process that owns none of the windows: its pid is a believable wrong answer for
    // the clients that claim it below.
    pid_t bystander = x.spawn({"sleep", "60"});
    char host[256] = {};
    // The last byte stays zero, so the name is terminated even if gethostname cuts it.
    gethostname(host, sizeof host - 1);
    const std::string other = std::to_string(bystander);
    pid_t local = 0, named = 0;
    // Another host's pid may name any local process: it is never taken.
    unsigned long remote = client("remote", {"-machine", "elsewhere.example", "-pid", other});
    // On this host, the server's word wins over what the client claims.
    unsigned long lying = client("claims", {"-machine", host, "-pid", other}, &local);
    unsigned long plain = client("named here", {"-machine", host}, &named);
    ASSERT_NE(remote * lying * plain, 0u);
    SWENTRY e{};
    ASSERT_TRUE(entry(remote, &e));
    // The window is still listed; just its process is given as 0, for unknown.
    EXPECT_EQ(e.swctl.idProcess, 0u);
    ASSERT_TRUE(entry(lying, &e));
    EXPECT_EQ(e.swctl.idProcess, static_cast<PID>(local));
    ASSERT_TRUE(entry(plain, &e));
    EXPECT_EQ(e.swctl.idProcess, static_cast<PID>(named));
}

// A control character turns into one space whatever its length in bytes: C2 9B is a single
// character, so "c1 " followed by it gives two spaces. C2 A0 lies just past the control range and
// is kept.
TEST_F(DesktopList, ControlCharactersInTitlesBecomeSpaces) {
    struct Case {
        std::string title, listed;
    };
    const Case cases[] = {
        {"two\nlines", "two lines"},
        {"\x1b[2Jclear", " [2Jclear"},
        {"tab\there\x7f", "tab here "},
        {"c1 \xc2\x9b"
         "31m red",
         "c1  31m red"},
        {"kept \xc2\xa0 nbsp \xc3\xa9", "kept \xc2\xa0 nbsp \xc3\xa9"},
    };
    for (const Case& c : cases) x.spawn({TEST_CLIENT, "-title", c.title});
    for (const Case& c : cases) {
        EXPECT_TRUE(eventually([&] {
            for (const SWENTRY& e : list()) {
                if (c.listed == e.swctl.szSwtitle) return true;
            }
            return false;
        })) << c.listed;
    }
}

TEST_F(DesktopList, SkipTaskbarIsInvisible) {
    unsigned long hidden = client("skips", {"-skip-taskbar"});
    unsigned long shown = client("shows");
    SWENTRY e{};
    // Being skipped by the taskbar changes the visibility field, not whether the window has an
    // entry.
    ASSERT_TRUE(entry(hidden, &e));
    EXPECT_EQ(e.swctl.uchVisibility, SWL_INVISIBLE);
    ASSERT_TRUE(entry(shown, &e));
    EXPECT_EQ(e.swctl.uchVisibility, SWL_VISIBLE);
}

TEST_F(DesktopList, HiddenWindowsStayListedUntilShown) {
    unsigned long w = client("hide me");
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(api.winSetWindowPos(w, 0, 0, 0, 0, 0, SWP_HIDE));
    // wmctrl prints the window manager's own client list. The window has to be gone from there and
    // yet be found by entry() below.
    EXPECT_EQ(x.run("wmctrl -l").find("hide me"), std::string::npos);
    EXPECT_FALSE(geometry_of(x, w).viewable);
    SWENTRY e{};
    ASSERT_TRUE(entry(w, &e));
    SWP pos{};
    ASSERT_TRUE(api.winQueryWindowPos(w, &pos));
    EXPECT_TRUE(pos.fl & SWP_HIDE);
    ASSERT_TRUE(api.winSetWindowPos(w, 0, 0, 0, 0, 0, SWP_SHOW));
    EXPECT_TRUE(geometry_of(x, w).viewable);
    ASSERT_TRUE(api.winQueryWindowPos(w, &pos));
    EXPECT_FALSE(pos.fl & SWP_HIDE);
    // Showing the window must also take the hidden mark off it, so no value may be left in the
    // property.
    EXPECT_EQ(x.xprop(w, "_TASKHERD_HIDDEN").find("= "), std::string::npos);
}

TEST_F(DesktopList, AVanishedWindowFailsCleanly) {
    pid_t pid = 0;
    unsigned long w = client("vanishing", {}, &pid);
    ASSERT_NE(w, 0u);
    // SIGKILL leaves the client no chance to close its window; the X server destroys it when the
    // connection drops.
    kill(pid, SIGKILL);
    // The calls below need an id that is already dead, so they wait until a listing no longer has
    // it.
    ASSERT_TRUE(eventually([&] {
        SWENTRY e;
        return !entry(w, &e);
    }));
    SWP pos{};
    EXPECT_FALSE(api.winQueryWindowPos(w, &pos));
    // The error code is in the low 16 bits, with the severity above them. It is read right after
    // the failing call, before another call can replace it.
    EXPECT_EQ(api.winGetLastError(hab) & 0xFFFF, PMERR_INVALID_HWND);
    EXPECT_FALSE(api.winSetWindowPos(w, 0, 10, 10, 100, 100, SWP_MOVE | SWP_SIZE));
    EXPECT_FALSE(api.winPostMsg(w, WM_SYSCOMMAND, SC_CLOSE, 0));
    EXPECT_FALSE(api.winFocusChange(HWND_DESKTOP, w, 0));
    SWCNTRL c{};
    c.uchVisibility = SWL_INVISIBLE;
    // Zero means success for this call, the reverse of the ones above, so failure is any other
    // value.
    EXPECT_NE(api.winChangeSwitchEntry(w, &c), 0u);
    EXPECT_EQ(api.winWindowFromID(w, FID_CLIENT), 0u);
}

TEST_F(DesktopList, ScreenSizeAndClientWindow) {
    EXPECT_EQ(api.winQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 1024);
    EXPECT_EQ(api.winQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 768);
    unsigned long w = client("client of its own");
    // An X window has no separate client window here, so the query gives back the same handle.
    EXPECT_EQ(api.winWindowFromID(w, FID_CLIENT), w);
}

// A plain TEST, without the fixture: no server is started, and the table is filled by hand.
TEST(DesktopClosed, NoDisplayNoDesktop) {
    PlatformBackend api{};
    host_desktop_fill(api);
    // The value is copied because the pointer from getenv may not survive unsetenv.
    std::string saved = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    EXPECT_EQ(api.winInitialize(0), 0u);
    EXPECT_FALSE(desktop_connect());
    SWBLOCK block{};
    // Initialization gave no handle, so 1 stands in for one; the call must report no entries and
    // leave an error.
    EXPECT_EQ(api.winQuerySwitchList(1, &block, sizeof block), 0u);
    EXPECT_NE(api.winGetLastError(1) & 0xFFFF, 0u);
    // The environment belongs to the whole process, so later tests would otherwise lose their
    // display.
    if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
}

// Without a window manager: the named top-levels, moved and closed directly.
class BareDesktop : public DesktopTest {
    // The empty name makes SetUp skip the check for a manager program and is handed on to the
    // server start.
    std::string window_manager() override { return ""; }
};

TEST_F(BareDesktop, ListsMovesAndClosesTopLevels) {
    pid_t pid = x.spawn({TEST_CLIENT, "-title", "bare"});
    unsigned long w = 0;
    ASSERT_TRUE(eventually([&] {
        for (const SWENTRY& e : list()) {
            if (std::string("bare") == e.swctl.szSwtitle) w = e.swctl.hwnd;
        }
        return w != 0;
    }));
    SWENTRY e{};
    ASSERT_TRUE(entry(w, &e));
    EXPECT_EQ(e.swctl.idProcess, static_cast<PID>(pid));
    ASSERT_TRUE(api.winSetWindowPos(w, 0, 100, 300, 250, 200, SWP_MOVE | SWP_SIZE));
    XGeometry g = geometry_of(x, w);
    EXPECT_EQ(g.x, 100);
    // Positions count from the bottom left corner, X from the top left: on a screen 768 high, y
    // 300 and height 200 put the top edge at 268.
    EXPECT_EQ(g.y, 768 - 300 - 200);
    EXPECT_EQ(g.width, 250);
    EXPECT_EQ(g.height, 200);
    EXPECT_TRUE(api.winPostMsg(w, WM_SYSCOMMAND, SC_CLOSE, 0));
    // The client is a child of the test, so waitpid returns its pid once it has ended and 0 while
    // it still runs; this also reaps it.
    EXPECT_TRUE(eventually([pid] { return waitpid(pid, nullptr, WNOHANG) == pid; }));
}
