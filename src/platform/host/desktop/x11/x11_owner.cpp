// Window owners: WM_CLIENT_MACHINE against this host's names, the
// X-Resource extension's client pid, and _NET_WM_PID. The server names pids
// as its own pid namespace sees them, so they are taken only when it names
// the tool's own connection by the tool's own pid; a _NET_WM_PID, which the
// client writes itself, only when the server has a connection of that pid.
#include "platform/host/desktop/x11/x11_owner.h"

#include <netdb.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/common/ascii_name.h"

namespace taskherd::x11 {

namespace {

bool same_name(std::string_view a, const std::string& b) {
    return !b.empty() && ascii_iequal(a, b);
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
        if (!host_name().empty() &&
            getaddrinfo(host_name().c_str(), nullptr, &hints, &found) == 0) {
            if (found->ai_canonname != nullptr) out = found->ai_canonname;
            freeaddrinfo(found);
        }
        return out;
    }();
    return name;
}

// The pids the server knows for the clients of `client` (a resource of
// one client, or 0 for every client).
xcb_res_query_client_ids_cookie_t ask_server_pids(uint32_t client) {
    xcb_res_client_id_spec_t wanted{client, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    return xcb_res_query_client_ids(desktop()->connection, 1, &wanted);
}

std::vector<PID> take_server_pids(xcb_res_query_client_ids_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    xcb_res_query_client_ids_reply_t* r =
        xcb_res_query_client_ids_reply(desktop()->connection, cookie, &error);
    std::free(error);
    std::vector<PID> out;
    if (r == nullptr) return out;
    for (auto it = xcb_res_query_client_ids_ids_iterator(r); it.rem > 0;
         xcb_res_client_id_value_next(&it)) {
        // The client's id and the byte length of its value: one pid.
        const auto& [client, bytes] = *it.data;
        bool isPid = (client.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0;
        if (!isPid || bytes != sizeof(uint32_t)) continue;
        auto p = static_cast<int32_t>(*xcb_res_client_id_value_value(it.data));
        if (p > 0) out.push_back(static_cast<PID>(p));
    }
    std::free(r);
    return out;
}

// Whether the server names the tool's own connection (through our stamp
// window, a resource of that connection) by the tool's own pid: then its
// pids are those of the tool's pid namespace. Asked once, with the first
// windows' owners.
struct OwnCheck {
    bool asked = false, known = false, same = false;
    xcb_res_query_client_ids_cookie_t cookie{};
};
OwnCheck own;

bool server_sees_our_pids() {
    if (!own.known) {
        if (!own.asked) own.cookie = ask_server_pids(desktop()->stampWindow);
        std::vector<PID> pids = take_server_pids(own.cookie);
        own.same = pids.size() == 1 && pids[0] == static_cast<PID>(getpid());
        own.known = true;
    }
    return own.same;
}

// The pids of every client, asked for anew with each listing.
struct ServerClients {
    bool asked = false, taken = false;
    xcb_res_query_client_ids_cookie_t cookie{};
    std::vector<PID> pids;
};
ServerClients clients;

// True when a client of that pid is connected to the server now.
bool holds_a_connection(PID pid) {
    if (!clients.asked) ask_server_clients();
    if (!clients.taken) {
        clients.pids = take_server_pids(clients.cookie);
        clients.taken = true;
    }
    return std::find(clients.pids.begin(), clients.pids.end(), pid) != clients.pids.end();
}

}  // namespace

bool names_this_host(std::string_view machine) {
    return same_name(machine, host_name()) || same_name(machine, "localhost") ||
           same_name(machine, qualified_name());
}

void ask_server_clients() {
    xcb_connection_t* c = desktop()->connection;
    if (!own.asked) {
        own.cookie = ask_server_pids(desktop()->stampWindow);
        own.asked = true;
    }
    if (clients.asked && !clients.taken) xcb_discard_reply(c, clients.cookie.sequence);
    clients = ServerClients{};
    clients.cookie = ask_server_pids(0);
    clients.asked = true;
}

OwnerAsk ask_owner(Window w) {
    return {ask_property(w, XCB_ATOM_WM_CLIENT_MACHINE, kAnyType, 1024),
            ask_property(w, desktop()->atoms.wmPid, XCB_ATOM_CARDINAL, 1), ask_server_pids(w)};
}

PID take_owner(const OwnerAsk& ask) {
    std::string machine;
    Atom type = 0;
    bool named = take_bytes(ask.machine, &machine, &type);
    desktop_take_reply_error();
    std::vector<PID> server = take_server_pids(ask.server);
    std::vector<unsigned long> pid;
    bool hasPid = take_longs(ask.pid, &pid) && !pid.empty();
    // A remote client's connection reaches the server through a local
    // forwarder (ssh): its pid names the forwarder, not the program.
    if ((named && !machine.empty() && !names_this_host(machine)) || !server_sees_our_pids()) {
        return 0;
    }
    if (!server.empty()) return server[0];
    if (hasPid && holds_a_connection(static_cast<PID>(pid[0]))) return static_cast<PID>(pid[0]);
    return 0;
}

}  // namespace taskherd::x11
