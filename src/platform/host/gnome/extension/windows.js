// taskherd's window interface inside GNOME Shell, shared by both forms of
// the extension (extension-43.js.in, extension-45.js.in, which import Gio,
// GLib and Meta): the windows of the task list with their id, title, pid,
// frame, state, stacking, application names, workspace, full screen and
// above state, and the actions taskherd carries out on them, exported on the
// shell's session-bus connection while the extension is enabled, to callers
// outside a sandbox only.
const OBJECT_PATH = '/org/taskherd/Windows1';

const INTERFACE = `<node>
  <interface name="org.taskherd.Windows1">
    <method name="List"><arg type="s" direction="out" name="windows"/></method>
    <method name="Minimize"><arg type="s" name="id"/><arg type="b" direction="out"/></method>
    <method name="Unminimize"><arg type="s" name="id"/><arg type="b" direction="out"/></method>
    <method name="Maximize"><arg type="s" name="id"/><arg type="b" direction="out"/></method>
    <method name="Unmaximize"><arg type="s" name="id"/><arg type="b" direction="out"/></method>
    <method name="Raise"><arg type="s" name="id"/><arg type="b" direction="out"/></method>
    <method name="Lower"><arg type="s" name="id"/><arg type="b" direction="out"/></method>
    <method name="MoveResize">
      <arg type="s" name="id"/>
      <arg type="i" name="x"/><arg type="i" name="y"/>
      <arg type="i" name="width"/><arg type="i" name="height"/>
      <arg type="b" direction="out"/>
    </method>
    <method name="Activate"><arg type="s" name="id"/><arg type="b" direction="out"/></method>
    <method name="Close"><arg type="s" name="id"/><arg type="b" direction="out"/></method>
    <method name="MoveToWorkspace">
      <arg type="s" name="id"/><arg type="i" name="number"/><arg type="b" direction="out"/>
    </method>
    <method name="SetFullscreen">
      <arg type="s" name="id"/><arg type="b" name="on"/><arg type="b" direction="out"/>
    </method>
    <method name="SetAbove">
      <arg type="s" name="id"/><arg type="b" name="on"/><arg type="b" direction="out"/>
    </method>
    <method name="Change">
      <arg type="s" name="id"/><arg type="u" name="changes"/>
      <arg type="i" name="x"/><arg type="i" name="y"/>
      <arg type="i" name="width"/><arg type="i" name="height"/>
      <arg type="s" direction="out" name="windows"/>
    </method>
    <method name="Act">
      <arg type="s" name="id"/><arg type="s" name="action"/><arg type="i" name="value"/>
      <arg type="s" direction="out" name="windows"/>
    </method>
  </interface>
</node>`;

// The parts of one Change, numbered as taskherd numbers them.
const CHANGE = {
    MINIMIZE: 0x4, MAXIMIZE: 0x8, RESTORE: 0x10, UNMINIMIZE: 0x20,
    MOVE: 0x40, SIZE: 0x80, RAISE: 0x100, LOWER: 0x200,
};

// The kinds of window a task bar shows: no menus, tooltips, docks or splashes.
const LISTED_TYPES = [
    Meta.WindowType.NORMAL, Meta.WindowType.DIALOG,
    Meta.WindowType.MODAL_DIALOG, Meta.WindowType.UTILITY,
];

function listedWindows() {
    return global.display.list_all_windows()
        .filter(w => !w.is_override_redirect() && LISTED_TYPES.includes(w.get_window_type()))
        .sort((a, b) => a.get_stable_sequence() - b.get_stable_sequence());
}

function findWindow(id) {
    return listedWindows().find(w => String(w.get_id()) === id) || null;
}

// An X window's description is its X id in hexadecimal.
function xidOf(w) {
    if (w.get_client_type() !== Meta.WindowClientType.X11) return 0;
    const desc = w.get_description() || '';
    return desc.startsWith('0x') ? parseInt(desc, 16) : 0;
}

// The WM_CLASS (or Wayland app id) first, then the X instance and the GTK
// application id, each once.
function appsOf(w) {
    const names = [w.get_wm_class(), w.get_wm_class_instance(), w.get_gtk_application_id()];
    return names.filter((n, i) => n && names.indexOf(n) === i);
}

// Workspaces count from 1; 0 is every one.
function workspaceOf(w) {
    if (w.is_on_all_workspaces()) return 0;
    const ws = w.get_workspace();
    return ws ? ws.index() + 1 : null;
}

function describe(w, stacking) {
    const frame = w.get_frame_rect();
    return {
        id: String(w.get_id()), xid: xidOf(w), title: w.get_title() || '', pid: w.get_pid(),
        x: frame.x, y: frame.y, width: frame.width, height: frame.height,
        minimized: w.minimized, maximized: w.get_maximized() === Meta.MaximizeFlags.BOTH,
        skipTaskbar: w.is_skip_taskbar(), stacking: stacking.indexOf(w),
        active: global.display.focus_window === w,
        apps: appsOf(w), workspace: workspaceOf(w), fullscreen: w.is_fullscreen(),
        above: w.is_above(),
    };
}

// Runs `act` on the window `id`; false when there is no such window.
function onWindow(id, act) {
    const w = findWindow(id);
    if (w === null) return false;
    act(w);
    return true;
}

// Focus, workspace (from 1), full screen and above state.
const STATE_ACTS = {
    activate: w => w.activate(global.get_current_time()),
    workspace: (w, number) => w.change_workspace_by_index(number - 1, false),
    fullscreen: (w, on) => (on ? w.make_fullscreen() : w.unmake_fullscreen()),
    above: (w, on) => (on ? w.make_above() : w.unmake_above()),
};

class WindowInterface {
    List() {
        const windows = listedWindows();
        const stacking = global.display.sort_windows_by_stacking(windows);
        const [width, height] = global.display.get_size();
        return JSON.stringify({
            screen: { width, height },
            windows: windows.map(w => describe(w, stacking)),
            workspaces: global.workspace_manager.get_n_workspaces(),
        });
    }

    // The single steps, as the interface has always had them.
    Minimize(id) { return onWindow(id, w => w.minimize()); }
    Unminimize(id) { return onWindow(id, w => w.unminimize()); }
    Maximize(id) { return onWindow(id, w => w.maximize(Meta.MaximizeFlags.BOTH)); }
    Unmaximize(id) { return onWindow(id, w => w.unmaximize(Meta.MaximizeFlags.BOTH)); }
    Raise(id) { return onWindow(id, w => w.raise()); }
    Lower(id) { return onWindow(id, w => w.lower()); }

    MoveResize(id, x, y, width, height) {
        return onWindow(id, w => w.move_resize_frame(true, x, y, width, height));
    }

    Activate(id) { return onWindow(id, w => STATE_ACTS.activate(w)); }
    Close(id) { return onWindow(id, w => w.delete(global.get_current_time())); }
    MoveToWorkspace(id, number) { return onWindow(id, w => STATE_ACTS.workspace(w, number)); }
    SetFullscreen(id, on) { return onWindow(id, w => STATE_ACTS.fullscreen(w, on)); }
    SetAbove(id, on) { return onWindow(id, w => STATE_ACTS.above(w, on)); }

    // One whole request, its parts in the order taskherd asks for them, in
    // one call; the answer is the list as it stands then, so that the
    // state read back comes with it. '' when there is no window `id`.
    Change(id, changes, x, y, width, height) {
        const has = flags => (changes & flags) !== 0;
        return this._actListed(id, w => {
            if (has(CHANGE.RESTORE)) w.unmaximize(Meta.MaximizeFlags.BOTH);
            if (has(CHANGE.RESTORE | CHANGE.UNMINIMIZE | CHANGE.MAXIMIZE)) w.unminimize();
            if (has(CHANGE.MAXIMIZE)) w.maximize(Meta.MaximizeFlags.BOTH);
            if (has(CHANGE.MOVE | CHANGE.SIZE)) w.move_resize_frame(true, x, y, width, height);
            if (has(CHANGE.RAISE)) w.raise();
            if (has(CHANGE.LOWER)) w.lower();
            if (has(CHANGE.MINIMIZE)) w.minimize();
        });
    }

    // Activates, or sets the workspace (`value` from 1), full screen or
    // above state (`value` 1 or 0); answered as Change is.
    Act(id, action, value) {
        if (!Object.hasOwn(STATE_ACTS, action)) throw new Error(`no action ${action}`);
        const argument = action === 'workspace' ? value : value !== 0;
        return this._actListed(id, w => STATE_ACTS[action](w, argument));
    }

    _actListed(id, act) { return onWindow(id, act) ? this.List() : ''; }
}

// A caller GNOME keeps from its own window interfaces (a Flatpak or Snap
// application) must not read every title or close windows through ours: its
// process is looked at, and one that cannot be looked at is refused too.
function sandboxed(pid) {
    const root = `/proc/${pid}/root`;
    try {
        if (GLib.file_test(`${root}/.flatpak-info`, GLib.FileTest.EXISTS)) return true;
        const [, label] = GLib.file_get_contents(`/proc/${pid}/attr/current`);
        if (new TextDecoder().decode(label).startsWith('snap.')) return true;
    } catch (e) {
        // No AppArmor: no Snap confinement either.
    }
    const key = path => {
        const info = Gio.File.new_for_path(path).query_info(
            'unix::device,unix::inode', Gio.FileQueryInfoFlags.NONE, null);
        return `${info.get_attribute_uint32('unix::device')}:${info.get_attribute_uint64('unix::inode')}`;
    };
    try {
        return key(root) !== key('/proc/self/root');
    } catch (e) {
        return true;
    }
}

// The last caller asked about, so that a burst of calls asks the bus once.
const lastCaller = { sender: null, allowed: false };

function allowed(connection, sender) {
    if (sender !== lastCaller.sender) {
        let ok = false;
        try {
            const [pid] = connection.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus',
                'org.freedesktop.DBus', 'GetConnectionUnixProcessID',
                new GLib.Variant('(s)', [sender]), new GLib.VariantType('(u)'),
                Gio.DBusCallFlags.NONE, -1, null).deepUnpack();
            ok = !sandboxed(pid);
        } catch (e) {
            ok = false;
        }
        lastCaller.sender = sender;
        lastCaller.allowed = ok;
    }
    return lastCaller.allowed;
}

const INTERFACE_INFO = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0];

// Exports the interface on `connection`; the registration's id.
function exportWindowInterface(connection) {
    const windows = new WindowInterface();
    return connection.register_object(OBJECT_PATH, INTERFACE_INFO,
        (conn, sender, path, iface, method, parameters, invocation) => {
            if (!allowed(conn, sender)) {
                invocation.return_dbus_error('org.freedesktop.DBus.Error.AccessDenied',
                    'taskherd-windows answers only programs outside a sandbox');
                return;
            }
            const out = INTERFACE_INFO.lookup_method(method).out_args[0].signature;
            try {
                const result = windows[method](...parameters.deepUnpack());
                invocation.return_value(new GLib.Variant(`(${out})`, [result]));
            } catch (e) {
                invocation.return_dbus_error('org.freedesktop.DBus.Error.InvalidArgs', e.message);
            }
        }, null, null);
}

function unexportWindowInterface(connection, id) {
    connection.unregister_object(id);
    lastCaller.sender = null;
}
