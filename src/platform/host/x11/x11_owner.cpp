// Window owners: WM_CLIENT_MACHINE against this host's names, the
// X-Resource extension's client pid, and _NET_WM_PID. The server names pids
// as its own pid namespace sees them, so they are taken only when it names
// the tool's own connection by the tool's own pid; a _NET_WM_PID, which the
// client writes itself, only when the server has a connection of that pid.
#include "platform/host/x11/x11_owner.h"

#include <X11/Xatom.h>
#include <X11/extensions/XRes.h>
#include <netdb.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

bool same_name(std::string_view a, const std::string& b) {
    return !b.empty() && a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

const std::string& host_name() {
    static const std::string name = [] {
        char buf[256] = {};
        return gethostname(buf, sizeof buf - 1) == 0 ? std::string(buf) : std::string();
    }();
    return name;
}

// Looked up once, and only when a window names a machine other than the
// plain host name: the lookup may ask a name server.
const std::string& qualified_name() {
    static const std::string name = [] {
        addrinfo hints{};
        hints.ai_flags = AI_CANONNAME;
        addrinfo* found = nullptr;
        std::string out;
        if (!host_name().empty() && getaddrinfo(host_name().c_str(), nullptr, &hints, &found) == 0) {
            if (found->ai_canonname != nullptr) out = found->ai_canonname;
            freeaddrinfo(found);
        }
        return out;
    }();
    return name;
}

bool from_elsewhere(Window w) {
    std::string machine;
    Atom type = 0;
    bool named = read_bytes(w, XA_WM_CLIENT_MACHINE, &machine, &type);
    desktop_take_reply_error();
    return named && !machine.empty() && !names_this_host(machine);
}

// The pids the server knows for the clients of `client` (a resource of
// one client, or 0 for every client).
std::vector<PID> server_pids(XID client) {
    XResClientIdSpec wanted{client, XRES_CLIENT_ID_PID_MASK};
    long n = 0;
    XResClientIdValue* ids = nullptr;
    std::vector<PID> out;
    if (XResQueryClientIds(desktop()->display, 1, &wanted, &n, &ids) == Success) {
        for (long i = 0; i < n; ++i) {
            pid_t p = XResGetClientPid(&ids[i]);
            if (p > 0) out.push_back(static_cast<PID>(p));
        }
        XResClientIdsDestroy(n, ids);
    }
    desktop_take_reply_error();
    return out;
}

// True when the server names the tool's own connection (through its default
// graphics context, a resource of that connection) by the tool's own pid:
// then its pids are those of the tool's pid namespace. Asked once.
bool server_sees_our_pids() {
    static const bool same = [] {
        Display* d = desktop()->display;
        GContext own = XGContextFromGC(DefaultGC(d, DefaultScreen(d)));
        std::vector<PID> pids = server_pids(own);
        return pids.size() == 1 && pids[0] == static_cast<PID>(getpid());
    }();
    return same;
}

PID server_pid(Window w) {
    std::vector<PID> pids = server_pids(w);
    return pids.empty() ? 0 : pids[0];
}

// True when a client of that pid is connected to the server now.
bool holds_a_connection(PID pid) {
    std::vector<PID> all = server_pids(0);
    return std::find(all.begin(), all.end(), pid) != all.end();
}

}  // namespace

bool names_this_host(std::string_view machine) {
    return same_name(machine, host_name()) || same_name(machine, "localhost") ||
           same_name(machine, qualified_name());
}

PID window_owner(Window w) {
    // A remote client's connection reaches the server through a local
    // forwarder (ssh): its pid names the forwarder, not the program.
    if (from_elsewhere(w) || !server_sees_our_pids()) return 0;
    if (PID p = server_pid(w)) return p;
    std::vector<unsigned long> pid;
    if (read_longs(w, desktop()->atoms.wmPid, XA_CARDINAL, &pid, 1) && !pid.empty() &&
        holds_a_connection(static_cast<PID>(pid[0]))) {
        return static_cast<PID>(pid[0]);
    }
    return 0;
}
