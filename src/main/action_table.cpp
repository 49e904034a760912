// The table of actions.
#include "main/action_table.h"

#include "msg/message_numbers.h"

namespace {

using V = ActionValue;
using M = DesktopMeans;

// For rows whose means make no position change: no flags, no window to insert behind, nothing to
// complete.
constexpr PositionChange kNone{0, 0, false};
constexpr ULONG kHelp = MSG_HELP_ACTIONS;
// Used by the rows whose means is State, which the help lists on a screen apart from the other
// actions.
constexpr ULONG kLinuxHelp = MSG_HELP_DESKTOP_KEYWORDS;

// keyword, code, value, shortest word, needs PM, position change, state,
// means, help screen, help form
constexpr ActionRow kActions[] = {
    {"List", List, V::None, 0, false, kNone, 0, M::None, kHelp, "/List"},
    {"Query", Query, V::None, 0, false, kNone, 0, M::None, kHelp, "/Query"},
    {"Close", Close, V::None, 0, false, kNone, 0, M::Close, kHelp, "/Close"},
    {"Minimize",
     Minimize,
     V::None,
     0,
     true,
     {SWP_MINIMIZE, 0, false},
     0,
     M::Position,
     kHelp,
     "/Minimize"},
    {"Maximize",
     Maximize,
     V::None,
     0,
     true,
     {SWP_MAXIMIZE | SWP_SHOW, 0, false},
     0,
     M::Position,
     kHelp,
     "/MAximize"},
    {"Restore",
     Restore,
     V::None,
     0,
     true,
     {SWP_RESTORE | SWP_SHOW, 0, false},
     0,
     M::Position,
     kHelp,
     "/Restore"},
    {"Hide", Hide, V::None, 0, true, {SWP_HIDE, 0, false}, 0, M::Position, kHelp, "/Hide"},
    {"Tasklist", Tasklist, V::TaskListMode, 0, false, kNone, 0, M::TaskList, kHelp,
     "/Tasklist[:ON|OFF]"},
    {"Kill", Kill, V::None, 0, false, kNone, 0, M::None, kHelp, "/Kill"},
    {"F", Foreground, V::None, 0, true, {SWP_ZORDER, HWND_TOP, true}, 0, M::Position, kHelp, "/F|"},
    {"B",
     Background,
     V::None,
     0,
     true,
     {SWP_ZORDER, HWND_BOTTOM, false},
     0,
     M::Position,
     kHelp,
     "|/B "},
    {"ACtivate", Activate, V::None, 2, true, {0, 0, true}, 0, M::Focus, kHelp, "/ACtivate"},
    {"Pos",
     Pos,
     V::Position,
     0,
     true,
     {SWP_SIZE | SWP_MOVE, 0, true},
     0,
     M::Position,
     kHelp,
     "/POs:x,y[,cx,cy]"},
    {"WOrkspace", Workspace, V::Workspace, 0, false, kNone, WST_WORKSPACE, M::State, kLinuxHelp,
     "/WOrkspace:n"},
    {"FUllscreen", Fullscreen, V::StateMode, 0, false, kNone, WST_FULLSCREEN, M::State, kLinuxHelp,
     "/FUllscreen[:ON|OFF]"},
    {"ABove", Above, V::StateMode, 0, false, kNone, WST_ABOVE, M::State, kLinuxHelp,
     "/ABove[:ON|OFF]"},
};

}  // namespace

// The parser takes the first open keyword that starts with the typed word, so row order decides
// what a short form means: "/M" is Minimize and Maximize needs "/MA". The rows are static, which
// lets the parser's keyword entries keep pointers to them.
std::span<const ActionRow> action_rows() { return kActions; }

// Searches by code because a code is not an index: Tasklist is 12 but stands eighth, before Kill,
// which is 7.
const ActionRow& action_row(ActionCode code) {
    for (const ActionRow& row : kActions) {
        if (row.code == code) return row;
    }
    // A code without a row gets the List row, not an error, so a caller that must tell the
    // difference compares the returned row's code with its own.
    return kActions[0];
}
