// A small X client for the desktop tests: one or more top-level windows with
// switches for the cases real programs differ in.
//   -title T          the title (_NET_WM_NAME and WM_NAME as UTF-8, or as set below)
//   -count N          N windows, titled "T 1" .. "T N"
//   -no-pid           no _NET_WM_PID
//   -ignore-close     stays open when asked to close
//   -static-gravity   win_gravity StaticGravity in WM_NORMAL_HINTS
//   -compound         WM_NAME only, as COMPOUND_TEXT
//   -latin1           WM_NAME only, as STRING (the title's bytes are Latin-1)
//   -skip-taskbar     starts with _NET_WM_STATE_SKIP_TASKBAR
//   -size WxH         the client size (default 200x150)
//   -fixed            minimum and maximum size both the client size
//   -machine HOST     WM_CLIENT_MACHINE names HOST
//   -pid N            _NET_WM_PID is N instead of our own
//   -gtk-frame L,R,T,B  an invisible margin, as _GTK_FRAME_EXTENTS announces it,
//                     and no frame from the window manager
//   -above            starts with _NET_WM_STATE_ABOVE
//   -dialog           a second window "T dialog", transient for the first
//   -no-delete        no WM_DELETE_WINDOW in WM_PROTOCOLS: only a manager closes it
//   -sticky           starts on every desktop (_NET_WM_DESKTOP 0xFFFFFFFF)
// It prints "ready" on stdout once every window is asked to map.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string title = "test client";
    int count = 1;
    bool noPid = false, ignoreClose = false, staticGravity = false;
    bool compound = false, latin1 = false, skipTaskbar = false;
    int width = 200, height = 150;
    bool fixed = false, above = false, dialog = false, noDelete = false, sticky = false;
    std::string machine;
    long pid = 0;
    long gtkFrame[4] = {0, 0, 0, 0};
    bool hasGtkFrame = false;
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool more = i + 1 < argc;
        if (a == "-title" && more) o.title = argv[++i];
        else if (a == "-count" && more) o.count = std::atoi(argv[++i]);
        else if (a == "-size" && more) std::sscanf(argv[++i], "%dx%d", &o.width, &o.height);
        else if (a == "-no-pid") o.noPid = true;
        else if (a == "-ignore-close") o.ignoreClose = true;
        else if (a == "-static-gravity") o.staticGravity = true;
        else if (a == "-compound") o.compound = true;
        else if (a == "-latin1") o.latin1 = true;
        else if (a == "-skip-taskbar") o.skipTaskbar = true;
        else if (a == "-fixed") o.fixed = true;
        else if (a == "-above") o.above = true;
        else if (a == "-dialog") o.dialog = true;
        else if (a == "-no-delete") o.noDelete = true;
        else if (a == "-sticky") o.sticky = true;
        else if (a == "-machine" && more) o.machine = argv[++i];
        else if (a == "-pid" && more) o.pid = std::atol(argv[++i]);
        else if (a == "-gtk-frame" && more) {
            long* f = o.gtkFrame;
            o.hasGtkFrame =
                std::sscanf(argv[++i], "%ld,%ld,%ld,%ld", &f[0], &f[1], &f[2], &f[3]) == 4;
        }
    }
    return o;
}

void set_atoms(Display* d, Window w, const char* property, std::vector<const char*> names) {
    std::vector<long> atoms;
    for (const char* n : names) atoms.push_back(static_cast<long>(XInternAtom(d, n, False)));
    XChangeProperty(d, w, XInternAtom(d, property, False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
}

void set_title(Display* d, Window w, const Options& o, const std::string& title) {
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    auto* bytes = reinterpret_cast<const unsigned char*>(title.c_str());
    int n = static_cast<int>(title.size());
    if (o.latin1) {
        XChangeProperty(d, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace, bytes, n);
    } else if (o.compound) {
        char* list[] = {const_cast<char*>(title.c_str())};
        XTextProperty p{};
        Xutf8TextListToTextProperty(d, list, 1, XCompoundTextStyle, &p);
        XSetWMName(d, w, &p);
        XFree(p.value);
    } else {
        XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                        bytes, n);
        XChangeProperty(d, w, XA_WM_NAME, utf8, 8, PropModeReplace, bytes, n);
    }
}

Window open_window(Display* d, const Options& o, const std::string& title, Window owner = 0) {
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 50, 50, o.width, o.height, 0, 0,
                                   WhitePixel(d, DefaultScreen(d)));
    set_title(d, w, o, title);
    XSizeHints hints{};
    hints.flags = PPosition | PSize;
    if (o.staticGravity) {
        hints.flags |= PWinGravity;
        hints.win_gravity = StaticGravity;
    }
    if (o.fixed) {
        hints.flags |= PMinSize | PMaxSize;
        hints.min_width = hints.max_width = o.width;
        hints.min_height = hints.max_height = o.height;
    }
    XSetWMNormalHints(d, w, &hints);
    if (owner != 0) {
        XSetTransientForHint(d, w, owner);
        set_atoms(d, w, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DIALOG"});
    }
    if (!o.machine.empty()) {
        XChangeProperty(d, w, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(o.machine.c_str()),
                        static_cast<int>(o.machine.size()));
    }
    if (o.hasGtkFrame) {
        XChangeProperty(d, w, XInternAtom(d, "_GTK_FRAME_EXTENTS", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(o.gtkFrame), 4);
        // As GTK does: the client draws its own frame, the manager none.
        long motif[5] = {2, 0, 0, 0, 0};
        Atom hints = XInternAtom(d, "_MOTIF_WM_HINTS", False);
        XChangeProperty(d, w, hints, hints, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(motif), 5);
    }
    XClassHint cls{const_cast<char*>("test_client"), const_cast<char*>("TestClient")};
    XSetClassHint(d, w, &cls);
    if (!o.noPid) {
        long pid = o.pid != 0 ? o.pid : getpid();
        XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
    }
    if (o.skipTaskbar) set_atoms(d, w, "_NET_WM_STATE", {"_NET_WM_STATE_SKIP_TASKBAR"});
    if (o.above) set_atoms(d, w, "_NET_WM_STATE", {"_NET_WM_STATE_ABOVE"});
    if (o.sticky) {
        long all = 0xFFFFFFFF;
        XChangeProperty(d, w, XInternAtom(d, "_NET_WM_DESKTOP", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&all), 1);
    }
    Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
    if (!o.noDelete) XSetWMProtocols(d, w, &del, 1);
    XSelectInput(d, w, StructureNotifyMask);
    XMapWindow(d, w);
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    Options o = parse(argc, argv);
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) return 2;
    std::vector<Window> windows;
    for (int i = 0; i < o.count; ++i) {
        std::string title = o.count == 1 ? o.title : o.title + " " + std::to_string(i + 1);
        windows.push_back(open_window(d, o, title));
    }
    if (o.dialog) {
        Options plain = o;
        plain.above = plain.fixed = false;
        windows.push_back(open_window(d, plain, o.title + " dialog", windows.front()));
    }
    XSync(d, False);
    std::puts("ready");
    std::fflush(stdout);
    Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        bool closing = e.type == ClientMessage && e.xclient.message_type == protocols &&
                       static_cast<Atom>(e.xclient.data.l[0]) == del;
        if (closing && !o.ignoreClose) break;
    }
    XCloseDisplay(d);
    return 0;
}
