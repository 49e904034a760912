// The parsed command: action, program identifier, flags and values.
#pragma once

#include "main/action_table.h"
#include "platform/os2.h"

// A size of Pos, limited to the screen's width or height (values not below it,
// compared as unsigned, become it). The screen is asked when the size is
// first read, as the position is computed: reading the command line never
// reaches the desktop.
class ScreenLimited {
public:
    ScreenLimited(ULONG value = 0) : value_(value) {}
    ScreenLimited(ULONG value, LONG screenSysValue) : value_(value), sysValue_(screenSysValue) {}
    operator ULONG() const;

private:
    mutable ULONG value_;
    mutable LONG sysValue_ = 0;  // SV_CXSCREEN or SV_CYSCREEN until limited
};

enum class ProgramIdKind : ULONG {
    None = 0,
    ExeName = 1,
    Pid = 2,
    HWnd = 3,
    ThisSession = 4,
    App = 5,
    Focused = 6,
};

struct CommandOptions {
    ActionCode action = List;
    bool actionGiven = false;
    ProgramIdKind idKind = ProgramIdKind::None;
    bool idGiven = false;
    bool exeNameGiven = false;
    const char* exeName = nullptr;  // upper-cased, points into the arguments
    bool pidGiven = false;
    LONG pid = 0;
    bool thisSessionGiven = false;
    HWND hwnd = 0;                // 0: no window filter, or no window for HWnd
    const char* title = nullptr;  // the first plain argument, or the X value
    bool titleIsPattern = false;
    ULONG taskListMode = 0;  // 0 toggle, 1 ON, 2 OFF
    bool verbose = false;
    bool all = false;
    bool debug = false;
    bool wait = false;
    ULONG waitMs = 5000;
    bool helpActions = false;
    bool helpIds = false;
    bool version = false;           // --version: print the version line
    bool helpAll = false;           // --help: both screens and the further keywords
    const char* appName = nullptr;  // APp: the application name, as given
    ULONG workspace = 0;            // WOrkspace: 1 = the first
    ULONG stateMode = 0;            // FUllscreen, ABove: 0 toggle, 1 ON, 2 OFF
    bool gone = false;              // GOne: ask for or wait for the program's end
    bool json = false;              // Json: List prints one JSON array
    LONG x = 0;
    LONG y = 0;
    ScreenLimited cx;
    ScreenLimited cy;
};

// Fills `options` from the arguments, which it changes in place (values are
// cut at their colon, some upper-cased); 0, or 87 after printing the error.
APIRET parse_command_line(int argc, char** argv, CommandOptions* options);

// Upper-cases `text` in place for the default country and code page.
char* upcase_in_place(char* text);

// Splits at the first separator of `separators` that occurs in what is left;
// a null `text` goes on where the previous call stopped.
char* next_token(char* text, const char* separators);
