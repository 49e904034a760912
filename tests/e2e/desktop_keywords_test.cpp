// End to end: the keywords of today's desktops on the simulated system: by
// application, the focused window, workspace, full screen, above, waiting
// until a program is gone (in process: only the clock and the state show
// it), and the JSON listing.
#include <gtest/gtest.h>

#include <map>

#include "tool_run.h"

namespace {

using nlohmann::json;

// The frames as numbers, since the recorded events and the JSON listing give them that way while
// desk() writes hex strings: 0x80000200 comes back as 2147484160. They have to stay equal to the
// handles in desk().
constexpr long kTerm = 0x80000010;
constexpr long kEditor = 0x80000200;
constexpr long kViewer = 0x80000300;

// A PM tool on a desktop of three workspaces: a terminal, an editor that has
// the focus on workspace 2, and a viewer on every workspace that ignores
// being asked to close.
json desk() {
    // Tests reach into this by position: switchList[0] is the terminal, [1] the editor and [2] the
    // viewer, so the order must stay. The tool itself is type 3, a PM process.
    return json::parse(R"({
      "self": {"pid": 64, "ppid": 18, "type": 3},
      "pm": {"workspaces": 3},
      "processes": [
        {"pid": 18, "ppid": 1, "type": 2, "module": "C:\\OS2\\CMD.EXE"},
        {"pid": 31, "ppid": 1, "type": 3, "module": "C:\\APPS\\EDIT.EXE"},
        {"pid": 40, "ppid": 1, "type": 3, "module": "C:\\APPS\\VIEW.EXE"}
      ],
      "switchList": [
        {"hswitch": 1, "hwnd": "0x80000010", "pid": 18, "title": "OS/2 Window", "progType": 2,
         "app": "xterm"},
        {"hswitch": 2, "hwnd": "0x80000200", "pid": 31, "title": "Editor", "app": "Gedit",
         "workspace": 2, "focused": true, "x": 10, "y": 20, "cx": 300, "cy": 200},
        {"hswitch": 3, "hwnd": "0x80000300", "pid": 40, "title": "Viewer", "app": "Eog",
         "workspace": 0, "fullscreen": true, "onClose": "ignore"}
      ]
    })");
}

// The switch-list entry of the frame as the file holds it afterwards.
json entry(const ToolRun& run, long hwnd) {
    // The search goes by title because desk() gives the handles as strings, and a JSON string does
    // not equal a number. at() throws for a handle that is not one of the three.
    static const std::map<long, const char*> kTitles = {
        {kTerm, "OS/2 Window"}, {kEditor, "Editor"}, {kViewer, "Viewer"}};
    for (const json& e : run.state["switchList"])
        if (e["title"] == kTitles.at(hwnd)) return e;
    // Becomes a JSON null, by which a test sees that the window has gone.
    return nullptr;
}

// Other calls are dropped and the order is kept, so comparing with an array of one event also
// shows that the state was set once and not twice.
json state_events(const ToolRun& run) {
    json out = json::array();
    for (const json& e : events_of(run))
        if (e["call"] == "WinSetWindowState") out.push_back(e);
    return out;
}

// Events are compared as whole objects, so an extra field or another type makes them differ. On
// and off are therefore the integers 1 and 0 here, while the entry itself holds true and false.
json set_state(long hwnd, const char* what, int value, int rc = 0) {
    return {{"call", "WinSetWindowState"},
            {"hwnd", hwnd},
            {"what", what},
            {"value", value},
            {"rc", rc}};
}

// The listing's lines end in a bare \n, the messages on the error stream in \r\n. Without titles
// this is the heading alone, which a listing prints even when nothing matches.
std::string listed(const std::vector<std::string>& titles) {
    std::string out = std::string(kHeading) + "\n";
    for (const std::string& t : titles) out += t + "\n";
    return out;
}

struct SelectCase {
    const char* name;
    std::vector<std::string> args;
    std::string out;
    int exitCode;
};

class Select : public testing::TestWithParam<SelectCase> {};

// The arguments hold an identifier and no action, which makes the tool list.
TEST_P(Select, ListsWhatTheIdentifierSelects) {
    const SelectCase& c = GetParam();
    ToolRun run = run_tool(desk(), c.args);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, c.exitCode);
}

// "gEDIT" finds "Gedit", but "Ged" does not, as the beginning of an application's name is not
// enough. That case still prints the heading and ends with 255.
INSTANTIATE_TEST_SUITE_P(
    Identifiers, Select,
    testing::Values(SelectCase{"AppWithoutRegardToCase", {"/AP:gEDIT"}, listed({"Editor"}), 0},
                    SelectCase{"AppIsComparedWhole", {"/AP:Ged"}, listed({}), 255},
                    SelectCase{"AppOfTheTerminal", {"/APP:XTERM"}, listed({"OS/2 Window"}), 0},
                    SelectCase{"FocusedMark", {"/FO"}, listed({"Editor"}), 0}),
    [](const testing::TestParamInfo<SelectCase>& info) { return info.param.name; });

// The focus as PM keeps it (a client window) counts as well as a window's own
// mark; when nothing has it, FOcused selects nothing, as any identifier may.
TEST(Focused, FollowsTheFocusAndSelectsNothingWithoutIt) {
    json system = desk();
    // With the editor's own mark gone, the focus can come from the system's field alone. No entry
    // has the handle 0x80000011; the terminal's frame is 0x80000010, so the tool has to get from
    // the client to its frame.
    system["switchList"][1].erase("focused");
    system["focus"] = "0x80000011";
    EXPECT_EQ(run_tool(system, {"/L", "/FO"}).out, listed({"OS/2 Window"}));
    system.erase("focus");
    ToolRun none = run_tool(system, {"/Q", "/FO"});
    EXPECT_EQ(none.exitCode, 255);
    EXPECT_EQ(none.err, "error: specified program/process could not be found.\r\n");
}

// Activating another window takes the focus from the window marked focused.
TEST(Focused, MovesWithActivate) {
    ToolRun run = run_tool(desk(), {"/AC", "/AP:eog"});
    ASSERT_EQ(run.exitCode, 0);
    // Goes on with the file that the first run left, so it reads the focus as /AC stored it. A
    // fresh desk() would show the editor again.
    ToolRun after = run_tool_on(run.path, {"/L", "/FO"});
    EXPECT_EQ(after.out, listed({"Viewer"}));
}

TEST(Workspace, MovesTheWindowAndRefusesOneThatDoesNotExist) {
    ToolRun moved = run_tool(desk(), {"/WO:3", "/AP:gedit"});
    EXPECT_EQ(moved.exitCode, 0);
    EXPECT_EQ(moved.err, "");
    EXPECT_EQ(entry(moved, kEditor)["workspace"], 3);
    EXPECT_EQ(state_events(moved), json::array({set_state(kEditor, "workspace", 3)}));

    // With three workspaces, 4 is the first number past the end. The entry is compared whole with
    // the one put in, so a refused move may not leave even one changed field behind.
    json system = desk();
    ToolRun beyond = run_tool(system, {"/WO:4", "/FO"});
    EXPECT_EQ(beyond.exitCode, 87);
    EXPECT_EQ(beyond.err, "error: Invalid value for parameter /WORKSPACE\r\n");
    EXPECT_EQ(entry(beyond, kEditor), system["switchList"][1]);
}

TEST(Workspace, ADesktopWithoutWorkspacesSaysSo) {
    json system = desk();
    system["pm"]["workspaces"] = 0;
    ToolRun run = run_tool(system, {"/WO:1", "/FO"});
    EXPECT_EQ(run.exitCode, 50);
    EXPECT_EQ(run.err, "error: the desktop (sim) has no means for this action.\r\n");
    EXPECT_EQ(entry(run, kEditor), system["switchList"][1]);
    // The editor's entry still stores workspace 2, yet the listing must give null, because the
    // desktop has no workspaces for the number to refer to.
    ToolRun listing = run_tool(system, {"/L", "/J", "/FO"});
    EXPECT_TRUE(json::parse(listing.out)[0]["workspace"].is_null());
}

struct StateCase {
    const char* name;
    std::vector<std::string> args;
    long hwnd;
    // Names both the field of the switch-list entry and the "what" of the event, so the two have
    // to be spelled alike.
    const char* field;
    bool after;
};

class StateChange : public testing::TestWithParam<StateCase> {};

TEST_P(StateChange, SetsOrTogglesTheState) {
    const StateCase& c = GetParam();
    ToolRun run = run_tool(desk(), c.args);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // A field that the entry lacks reads as null here, and null does not equal false, so the cases
    // that end in off need the tool to have written the field.
    EXPECT_EQ(entry(run, c.hwnd)[c.field], c.after);
    EXPECT_EQ(state_events(run), json::array({set_state(c.hwnd, c.field, c.after ? 1 : 0)}));
}

// The editor has neither field at first, which counts as off, so its toggles end in true. Turning
// full screen on for the viewer, which has it already, must still record one event with the value
// 1.
INSTANTIATE_TEST_SUITE_P(
    FullscreenAndAbove, StateChange,
    testing::Values(
        StateCase{"FullscreenToggleOn", {"/FU", "Editor"}, kEditor, "fullscreen", true},
        StateCase{"FullscreenToggleOff", {"/FU", "Viewer"}, kViewer, "fullscreen", false},
        StateCase{"FullscreenOnStaysOn", {"/FU:ON", "Viewer"}, kViewer, "fullscreen", true},
        StateCase{"FullscreenOff", {"/FU:off", "/FO"}, kEditor, "fullscreen", false},
        StateCase{"AboveToggle", {"/AB", "/FO"}, kEditor, "above", true},
        StateCase{"AboveOn", {"/ABOVE:on", "/AP:xterm"}, kTerm, "above", true},
        StateCase{"AboveOff", {"/AB:OFF", "/AP:xterm"}, kTerm, "above", false}),
    [](const testing::TestParamInfo<StateCase>& info) { return info.param.name; });

// /GO turns the query's exit code round: 0 when no such program is there, 255 when it is, and in
// that case without a message.
TEST(Gone, QueryAnswersWhetherTheProgramIsGone) {
    EXPECT_EQ(run_tool(desk(), {"/Q", "/GO", "/AP:nothere"}).exitCode, 0);
    EXPECT_EQ(run_tool(desk(), {"/Q", "/GO", "/E:nothere.exe"}).exitCode, 0);
    ToolRun there = run_tool(desk(), {"/Q", "/GO", "Editor"});
    EXPECT_EQ(there.exitCode, 255);
    EXPECT_EQ(there.err, "");
    EXPECT_EQ(there.out, "");
    EXPECT_EQ(run_tool(desk(), {"/Q", "/GO", "/E:edit.exe"}).exitCode, 255);
}

// With /WAIT the passes go on until the program has ended (on the clock of
// the timeline), or 255 when it is still there at the end of the wait.
TEST(Gone, QueryWaitsUntilTheProgramEnds) {
    json system = desk();
    system["clock"] = {{"virtual", true}};
    // Process 31 owns the editor's entry. Its end at 1000 ms is what the query waits for, so the
    // clock must stop there and not run on to three seconds.
    system["timeline"] = json::array({{{"atMs", 1000}, {"endProcess", 31}}});
    ToolRun ends = run_tool(system, {"/Q", "/GO", "/W:3", "Editor"});
    EXPECT_EQ(ends.exitCode, 0);
    EXPECT_EQ(ends.out, "Waiting for max. 3 seconds...\r\n");
    EXPECT_EQ(ends.state["clock"]["elapsedMs"], 1000);
    ToolRun stays = run_tool(system, {"/Q", "/GO", "/W:3", "Viewer"});
    EXPECT_EQ(stays.exitCode, 255);
    // The query sleeps in steps of 200 ms, one more than the 3000 / 200 = 15 that fill the wait:
    // 16 * 200 = 3200.
    EXPECT_EQ(stays.state["clock"]["elapsedMs"], 3200);
}

TEST(Gone, CloseWaitsUntilTheWindowHasGone) {
    json system = desk();
    system["clock"] = {{"virtual", true}};
    ToolRun closed = run_in_process(system, {"/C", "/GO", "Editor"});
    EXPECT_EQ(closed.exitCode, 0);
    EXPECT_EQ(entry(closed, kEditor), nullptr);
    // The editor closes at once, so no time may pass. The default of 0 covers a clock that has no
    // elapsedMs yet.
    EXPECT_EQ(closed.state["clock"].value("elapsedMs", 0), 0);
    // The viewer ignores the request: the default five seconds, then 255.
    ToolRun ignored = run_in_process(system, {"/C", "/GO", "Viewer"});
    EXPECT_EQ(ignored.exitCode, 255);
    EXPECT_NE(entry(ignored, kViewer), nullptr);
    // Closing waits for exactly the time given, 5000 or 1000 ms, without the extra step of 200
    // that a query takes.
    EXPECT_EQ(ignored.state["clock"]["elapsedMs"], 5000);
    EXPECT_EQ(run_in_process(system, {"/C", "/GO", "/W:1", "Viewer"}).state["clock"]["elapsedMs"],
              1000);
}

TEST(Json, ListsEveryFieldInItsOrder) {
    ToolRun run = run_tool(desk(), {"/L", "/J"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // Not a terminal: one line.
    ASSERT_EQ(run.out.find('\n'), run.out.size() - 1);
    // The ordered type keeps the keys as they were printed. Plain json sorts them by name, and the
    // check of their order would then say nothing about the output.
    nlohmann::ordered_json rows = nlohmann::ordered_json::parse(run.out);
    ASSERT_EQ(rows.size(), 3u);
    std::vector<std::string> keys;
    for (const auto& [key, value] : rows[1].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"handle", "pid", "type", "typeCode", "title", "app",
                                              "workspace", "focused", "minimized", "maximized",
                                              "fullscreen", "above", "hidden", "inTaskList", "x",
                                              "y", "width", "height", "exe"}));
    // The y differs from the stored 20: 548 + 200 + 20 = 768, which fits a position counted from
    // the top of a screen 768 high, where PM counts from the bottom.
    EXPECT_EQ(rows[1], nlohmann::ordered_json::parse(R"({
        "handle": 2147484160, "pid": 31, "type": "PM", "typeCode": 3, "title": "Editor",
        "app": "Gedit", "workspace": 2, "focused": true, "minimized": false,
        "maximized": false, "fullscreen": false, "above": false, "hidden": false,
        "inTaskList": true, "x": 10, "y": 548, "width": 300, "height": 200,
        "exe": "C:\\APPS\\EDIT.EXE"})"));
    // A window on every workspace is listed with the number 0, which differs from the null of a
    // desktop without workspaces.
    EXPECT_EQ(rows[2]["workspace"], 0);
    EXPECT_EQ(rows[0]["type"], "OS/2 win");
}

TEST(Json, SelectsAsTheListingDoesAndEscapes) {
    json system = desk();
    system["switchList"][0]["title"] = "say \"hi\"\t\u00e9";
    system["switchList"][0]["visibility"] = 1;
    system["switchList"][0].erase("app");
    // An empty selection is still whole JSON, an array without a heading, and the exit code is 255
    // as in the plain listing.
    EXPECT_EQ(run_tool(system, {"/L", "/J", "/AP:nothere"}).out, "[]\n");
    EXPECT_EQ(run_tool(system, {"/L", "/J", "/AP:nothere"}).exitCode, 255);
    ToolRun all = run_tool(system, {"/L", "/J", "/A", "/X:say"});
    json rows = json::parse(all.out);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(all.out.find(R"("title":"say \"hi\"\té")"), std::string::npos) << all.out;
    EXPECT_TRUE(rows[0]["app"].is_null());
    EXPECT_FALSE(rows[0]["inTaskList"]);
}

}  // namespace
