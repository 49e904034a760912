// The script taskherd hands to KWin's scripting interface: one request in,
// one answer back by D-Bus. Its text runs on KWin 5.27 and on KWin 6, whose
// workspace spells several names differently.
#include "platform/host/kwin/kwin_script.h"

namespace {

// Carries out one window request inside KWin and reports the result in one D-Bus call. The
// JavaScript finds the window by id, acts on it and sends the answer from its last line, unless a
// step still waits for KWin to activate the window; then the handler that brings pending back to 0
// sends it. Take a raise on KWin 5 whose activation is delayed: pending becomes 1, the last line
// sends nothing, and the handler raises the window, counts down to 0 and calls send. So pending
// must be set before answerFor runs.
constexpr std::string_view kBody = R"js(
var ws = workspace;

function allWindows() {
    return ws.windowList ? ws.windowList() : ws.clientList();
}

// The windows a task bar shows: no panels, menus, tooltips or notifications.
function listed(w) {
    return !w.deleted && (w.normalWindow || w.dialog || w.utility);
}

function idOf(w) {
    return w.internalId.toString();
}

function find(id) {
    var all = allWindows();
    for (var i = 0; i < all.length; ++i) {
        if (listed(all[i]) && idOf(all[i]) === id) return all[i];
    }
    return null;
}

function activeWindow() {
    return ws.activeWindow !== undefined ? ws.activeWindow : ws.activeClient;
}

function activate(w) {
    if (ws.activeWindow !== undefined) ws.activeWindow = w;
    else ws.activeClient = w;
}

// KWin's own maximize state where its scripts see it (KWin 6: 3 is both
// directions); else null, and the caller asks KWin's window information.
function maximized(w) {
    return w.maximizeMode !== undefined ? w.maximizeMode === 3 : null;
}

// KWin marks windows of the same title with " <2>", " <3>" and a
// left-to-right mark; the title is the window's own.
function title(w) {
    if (w.captionNormal !== undefined) return w.captionNormal;
    return w.caption.replace(/ <[0-9]+>\u200e$/, "");
}

// KWin 6 keeps the desktops as objects, KWin 5 as numbers from 1.
function desktopCount() {
    return typeof ws.desktops === "number" ? ws.desktops : ws.desktops.length;
}

function workspaceOf(w) {
    if (w.onAllDesktops) return 0;
    if (w.desktops === undefined) return w.desktop;
    if (w.desktops.length === 0) return 0;
    for (var i = 0; i < ws.desktops.length; ++i) {
        if (ws.desktops[i] === w.desktops[0]) return i + 1;
    }
    return null;
}

function moveTo(w, n) {
    if (w.desktops === undefined) w.desktop = n;
    else w.desktops = [ws.desktops[n - 1]];
}

function appsOf(w) {
    var out = [];
    [w.resourceClass, w.resourceName, w.desktopFileName].forEach(function (a) {
        a = a === undefined || a === null ? "" : a.toString();
        if (a !== "" && out.indexOf(a) < 0) out.push(a);
    });
    return out;
}

function describe(w, active) {
    var g = w.frameGeometry;
    return {
        id: idOf(w), xid: w.windowId ? w.windowId : 0, title: title(w), pid: w.pid,
        x: Math.round(g.x), y: Math.round(g.y),
        width: Math.round(g.width), height: Math.round(g.height),
        minimized: w.minimized, maximized: maximized(w), skipTaskbar: w.skipTaskbar,
        stacking: w.stackingOrder, active: w === active,
        apps: appsOf(w), workspace: workspaceOf(w), fullscreen: w.fullScreen,
        above: w.keepAbove
    };
}

function list() {
    var all = allWindows(), out = [], active = activeWindow();
    for (var i = 0; i < all.length; ++i) {
        if (listed(all[i])) out.push(describe(all[i], active));
    }
    var size = ws.virtualScreenSize;
    return {screen: {width: size.width, height: size.height}, windows: out,
            workspaces: desktopCount()};
}

// Steps that wait until KWin has made their window active: X windows
// become active only once their client answers.
var pending = 0;

function whenActive(w, step) {
    activate(w);
    if (activeWindow() === w) {
        step();
        return;
    }
    ++pending;
    var done = false;
    var activated = ws.windowActivated !== undefined ? ws.windowActivated : ws.clientActivated;
    activated.connect(function (c) {
        if (done || c !== w) return;
        done = true;
        step();
        if (--pending === 0) send();
    });
}

function raise(w) {
    if (ws.raiseWindow) {
        ws.raiseWindow(w);
    } else {
        // KWin 5 raises only the active window.
        whenActive(w, function () { ws.slotWindowRaise(); });
    }
}

function lower(w) {
    var before = activeWindow();
    whenActive(w, function () {
        ws.slotWindowLower();
        if (before && before !== w) activate(before);
    });
}

function change(w, r) {
    if (r.restore) w.setMaximize(false, false);
    if (r.restore || r.unminimize || r.maximize) w.minimized = false;
    if (r.maximize) w.setMaximize(true, true);
    if (r.move || r.size) {
        w.frameGeometry = {x: r.left, y: r.top, width: r.width, height: r.height};
    }
    if (r.raise) raise(w);
    if (r.lower) lower(w);
    if (r.minimize) w.minimized = true;
}

function answerFor(r) {
    if (r.action === "list") return list();
    var w = find(r.id);
    if (w === null) return {found: false};
    if (r.action === "change") change(w, r);
    else if (r.action === "activate") activate(w);
    else if (r.action === "close") w.closeWindow();
    else if (r.action === "taskList") w.skipTaskbar = !r.visible;
    else if (r.action === "workspace") moveTo(w, r.value);
    else if (r.action === "fullscreen") w.fullScreen = r.value !== 0;
    else if (r.action === "above") w.keepAbove = r.value !== 0;
    return {found: true};
}

var answer = answerFor(request);
answer.serial = request.serial;

// An action's answer carries the list as it stands once the action is
// done: the state read back comes with it.
function send() {
    if (answer.found && request.action !== "close") answer.after = list();
    callDBus(request.bus, request.path, request.iface, "Answer", JSON.stringify(answer));
}

if (pending === 0) send();
)js";

}  // namespace

// Builds the script for a single request, whose fields the body reads without checking them. A
// request needs serial, which the answer repeats, and bus, path and iface, which say where the
// answer goes; other than for "list" it also needs id. A "change" with move or size sets the whole
// frame, so left, top, width and height must all be there even for a plain move. For "workspace",
// value counts desktops from 1: on KWin 6 a value of 2 picks ws.desktops[1]. A window that is gone
// or not listed gives found false and no after list.
std::string kwin_script_text(const std::string& requestJson) {
    // The JSON goes in unquoted and is read as a JavaScript object literal, so it must be one
    // complete object: {"action":"list","serial":7} gives an answer with serial 7. This line has
    // to come first, since the body uses request as soon as it runs.
    std::string text = "var request = " + requestJson + ";\n";
    // The body is the same for each request: it tells KWin 5 from KWin 6 by testing which
    // properties exist, so no version has to be passed in.
    text += kBody;
    return text;
}
