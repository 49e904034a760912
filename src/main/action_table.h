// Every action in one table: its keyword and code, the value its keyword
// takes, whether only a PM process carries it out, the position change it
// makes, where the help lists it and the means of the desktop it works
// through. The parser, the window actions and the help read their part of
// each row; an action is a row here and the desktop code behind its means.
#pragma once

#include <span>

#include "platform/os2.h"

// The numbers are fixed: scripts and the PM copy of the tool see them.
enum ActionCode : ULONG {
    List = 0,
    Query = 1,
    Close = 2,
    Minimize = 3,
    Maximize = 4,
    Restore = 5,
    Hide = 6,
    Kill = 7,
    Pos = 8,
    Foreground = 9,
    Background = 10,
    Activate = 11,
    Tasklist = 12,
    Workspace = 13,
    Fullscreen = 14,
    Above = 15,
};

struct PositionChange {
    ULONG flags;  // SWP flags for WinSetWindowPos
    HWND behind;  // the window to insert behind; 0 keeps the z-order
    bool adjust;  // complete the flags from the window's current state
};

// What the value after the keyword's colon sets.
enum class ActionValue {
    None,          // any value is ignored
    TaskListMode,  // [:ON|OFF] into taskListMode
    Position,      // :x,y[,cx,cy]
    Workspace,     // :n, from 1
    StateMode,     // [:ON|OFF] into stateMode
};

// The means of the desktop an action needs: the Win* call it goes through,
// which each backend answers with what its desktop offers (or says it has
// no means for the action).
enum class DesktopMeans {
    None,      // the driver's own: listing, the look-up, the kill
    Close,     // WinPostMsg of the close requests
    TaskList,  // WinChangeSwitchEntry
    Position,  // WinSetWindowPos
    Focus,     // WinSetWindowPos, then WinFocusChange
    State,     // WinSetWindowState with `state`
};

struct ActionRow {
    const char* keyword;  // its capitals are the short form on an empty line
    ActionCode code;
    ActionValue value;
    // A shorter word is left to later keywords ("A" is All, not ACtivate).
    unsigned minWordLength;
    bool needsPm;           // carried out by a PM process, else by a PM copy
    PositionChange change;  // for the Position and Focus means
    ULONG state;            // WST_*, for the State means
    DesktopMeans means;
    ULONG helpMessage;     // the help screen that lists it
    const char* helpForm;  // how that screen writes the keyword
};

// The rows in the order in which the parser tries the keywords: a keyword
// added later comes last, so that every word keeps the meaning it had.
std::span<const ActionRow> action_rows();

// The row of `code`.
const ActionRow& action_row(ActionCode code);
