// The script runs of the KWin desktop: a script file written for one request,
// loaded and run through D-Bus, its answer received by our Answer method, and
// the script unloaded again.
#include "platform/host/desktop/kwin/kwin_bus.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/host/desktop/dbus/session_bus.h"
#include "platform/host/desktop/host_desktop_owner.h"
#include "platform/host/desktop/kwin/kwin_script.h"

namespace taskherd::kwin {

using taskherd::dbus::BusMessage;
using taskherd::dbus::kSessionBusTimeoutUs;
using taskherd::dbus::libsystemd;
using taskherd::dbus::sd_bus_vtable_start;
using taskherd::dbus::session_bus_method;
using taskherd::dbus::session_bus_open;
using taskherd::dbus::session_bus_owner;
using taskherd::dbus::session_bus_owner_pid;
using taskherd::dbus::SessionBus;

namespace {

constexpr const char* kKWin = "org.kde.KWin";
constexpr const char* kScripting = "org.kde.kwin.Scripting";
constexpr const char* kAnswerPath = "/org/taskherd/KWinAnswer";
constexpr const char* kAnswerInterface = "org.taskherd.KWinAnswer";

// sd-bus holds the address of this object as the data of on_answer, so it must not move while the
// slot exists. The destructor's body runs before the members are destroyed, so the slot is
// released while `bus` is still there.
struct Connection {
    SessionBus bus;
    std::string kwin;  // KWin's unique name: answers from anyone else are refused
    sd_bus_slot* slot = nullptr;
    unsigned serial = 0;
    bool answered = false;
    std::string answer;
    ~Connection() {
        if (slot != nullptr) libsystemd().sd_bus_slot_unref(slot);
    }
};

// Owned here, and set only when kwin_bus_open got through all its steps; null means not connected.
Connection* current = nullptr;

// Runs from inside sd_bus_process while wait_for_answer loops, and ends that loop by setting
// `answered`.
int on_answer(sd_bus_message* m, void* data, sd_bus_error* error) {
    auto* c = static_cast<Connection*>(data);
    const char* sender = libsystemd().sd_bus_message_get_sender(m);
    if (sender == nullptr || c->kwin != sender) {
        return libsystemd().sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, "not from KWin");
    }
    const char* text = nullptr;
    if (int r = libsystemd().sd_bus_message_read(m, "s", &text); r < 0) return r;
    // With exceptions off, text that is no JSON gives a discarded value, which is not an object
    // and so finds no serial.
    nlohmann::json answer = nlohmann::json::parse(text, nullptr, false);
    auto serial = answer.is_object() ? answer.find("serial") : answer.end();
    // A script whose request timed out may still answer later: serial 4 arriving while 5 is
    // awaited gets its empty reply but is not kept.
    if (serial != answer.end() && serial->is_number_unsigned() &&
        serial->get<unsigned>() == c->serial) {
        // `text` points into the message, so it is copied before the handler returns.
        c->answer = text;
        c->answered = true;
    }
    return libsystemd().sd_bus_reply_method_return(m, "");
}

// Made once the library is open, whose vtable format the first entry names.
const sd_bus_vtable* answer_vtable() {
    // Static because sd-bus keeps using the table for as long as the slot lives.
    static const sd_bus_vtable vtable[] = {
        sd_bus_vtable_start(0),
        SD_BUS_METHOD("Answer", "s", "", on_answer, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };
    return vtable;
}

// A script file of our own, removed when it goes out of scope.
struct ScriptFile {
    std::string path;
    ~ScriptFile() {
        if (!path.empty()) unlink(path.c_str());
    }
    bool write(const std::string& text) {
        const char* dir = std::getenv("XDG_RUNTIME_DIR");
        std::string name =
            std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/taskherd-kwin-XXXXXX";
        // mkstemp creates the file and writes its real name over the X's in `name`.
        int fd = mkstemp(name.data());
        if (fd < 0) return false;
        // Set before the write, so that the destructor also removes a file that was only partly
        // written.
        path = name;
        bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        // close comes first in the test, so the descriptor is closed even after a short write,
        // which counts as failure.
        return close(fd) == 0 && ok;
    }
};

// Loads the script; its number, or -1.
int load_script(sd_bus* bus, const std::string& path, const std::string& name) {
    BusMessage reply;
    if (session_bus_method(bus, kKWin, "/Scripting", kScripting, "loadScript", &reply.m, nullptr,
                           "ss", path.c_str(), name.c_str()) < 0) {
        return -1;
    }
    int32_t id = -1;
    if (libsystemd().sd_bus_message_read(reply.m, "i", &id) < 0) return -1;
    return id;
}

// KWin 6 puts a loaded script at /Scripting/ScriptN, KWin 5 at /N.
bool run_script(sd_bus* bus, int id) {
    // Number 3 is tried as /Scripting/Script3, then as /3; the first path that accepts the call
    // ends the search.
    std::string paths[] = {"/Scripting/Script" + std::to_string(id), "/" + std::to_string(id)};
    for (const std::string& p : paths) {
        BusMessage reply;
        if (session_bus_method(bus, kKWin, p.c_str(), "org.kde.kwin.Script", "run", &reply.m,
                               nullptr, nullptr) >= 0) {
            return true;
        }
    }
    return false;
}

// The result is ignored: the request calls this even when loading failed, and then there may be
// nothing to unload.
void unload_script(sd_bus* bus, const std::string& name) {
    BusMessage reply;
    session_bus_method(bus, kKWin, "/Scripting", kScripting, "unloadScript", &reply.m, nullptr, "s",
                       name.c_str());
}

bool wait_for_answer(Connection& c) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::microseconds(kSessionBusTimeoutUs);
    while (!c.answered) {
        int r = libsystemd().sd_bus_process(c.bus.bus, nullptr);
        if (r < 0) return false;
        // Something was handled and more may be queued, so the queue is emptied before the time is
        // checked or the thread sleeps.
        if (r > 0) continue;
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        // Running out of time is no error here: the loop then processes once more, so an answer
        // that came at the last moment still counts.
        if (libsystemd().sd_bus_wait(c.bus.bus, static_cast<uint64_t>(left.count())) < 0)
            return false;
    }
    return true;
}

// A KWin built or configured without scripting owns its name all the same.
bool has_scripting(sd_bus* bus) {
    BusMessage reply;
    const char* xml = nullptr;
    if (session_bus_method(bus, kKWin, "/Scripting", "org.freedesktop.DBus.Introspectable",
                           "Introspect", &reply.m, nullptr, nullptr) < 0 ||
        libsystemd().sd_bus_message_read(reply.m, "s", &xml) < 0 || xml == nullptr) {
        return false;
    }
    // `xml` belongs to `reply`, so it is searched before that goes out of scope.
    return std::string_view(xml).find(kScripting) != std::string_view::npos;
}

}  // namespace

// Drops an earlier connection first, so on failure there is none. Until the last step the
// unique_ptr owns the new one, and each early return frees it.
bool kwin_bus_open() {
    kwin_bus_close();
    auto c = std::make_unique<Connection>();
    if (!session_bus_open(&c->bus)) return false;
    // Read once per connection: a KWin that restarts gets another unique name, and its answers are
    // accepted only after a new open.
    c->kwin = session_bus_owner(c->bus.bus, kKWin);
    if (c->kwin.empty()) {
        session_bus_spare(&c->bus);
        return false;
    }
    if (!has_scripting(c->bus.bus)) return false;
    if (libsystemd().sd_bus_add_object_vtable(c->bus.bus, &c->slot, kAnswerPath, kAnswerInterface,
                                              answer_vtable(), c.get()) < 0) {
        return false;
    }
    current = c.release();
    return true;
}

namespace {

// The maximize directions in a getWindowInfo reply (a{sv}): each nonzero
// when maximized that way, -1 when the reply has none.
bool read_maximize(sd_bus_message* m, int* horizontal, int* vertical) {
    *horizontal = *vertical = -1;
    if (libsystemd().sd_bus_message_enter_container(m, 'a', "{sv}") < 0) return false;
    // Gives 0 at the end of the array, which ends the loop.
    while (libsystemd().sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        const char* key = nullptr;
        if (libsystemd().sd_bus_message_read(m, "s", &key) < 0) return false;
        std::string_view name(key);
        int* out = name == "maximizeHorizontal" ? horizontal
                   : name == "maximizeVertical" ? vertical
                                                : nullptr;
        int32_t value = 0;
        // Each value must be read or skipped whole, or leaving the entry fails. Skipping takes a
        // value of any type, while the two wanted ones must hold an int32.
        int r = out != nullptr ? libsystemd().sd_bus_message_read(m, "v", "i", &value)
                               : libsystemd().sd_bus_message_skip(m, "v");
        if (r < 0 || libsystemd().sd_bus_message_exit_container(m) < 0) return false;
        if (out != nullptr) *out = value;
    }
    return libsystemd().sd_bus_message_exit_container(m) >= 0;
}

}  // namespace

// 1 when maximized both ways, 0 when one way or not at all (horizontal 1, vertical 0 gives 0), and
// -1 when it cannot be told: no connection, a failed call, or either direction absent from the
// reply.
int kwin_bus_maximized(const std::string& uuid) {
    if (current == nullptr) return -1;
    BusMessage reply;
    int horizontal = -1, vertical = -1;
    if (session_bus_method(current->bus.bus, kKWin, "/KWin", "org.kde.KWin", "getWindowInfo",
                           &reply.m, nullptr, "s", uuid.c_str()) < 0 ||
        !read_maximize(reply.m, &horizontal, &vertical) || horizontal < 0 || vertical < 0) {
        return -1;
    }
    return horizontal != 0 && vertical != 0 ? 1 : 0;
}

pid_t compositor_pid() {
    return current != nullptr ? session_bus_owner_pid(current->bus.bus, kKWin) : 0;
}

// May be called with no connection, since deleting null does nothing.
void kwin_bus_close() {
    delete current;
    current = nullptr;
}

// `request` is a copy because the reply address and serial are added to it. `answer` is written
// only on success.
bool kwin_bus_request(nlohmann::json request, std::string* answer) {
    if (current == nullptr) return false;
    Connection& c = *current;
    const char* unique = nullptr;
    if (libsystemd().sd_bus_get_unique_name(c.bus.bus, &unique) < 0 || unique == nullptr)
        return false;
    request["bus"] = unique;
    request["path"] = kAnswerPath;
    request["iface"] = kAnswerInterface;
    request["serial"] = ++c.serial;
    // Cleared before the script can run; otherwise the previous request's answer would end the
    // wait at once.
    c.answered = false;
    ScriptFile file;
    if (!file.write(kwin_script_text(request.dump()))) return false;
    // Process id and serial keep the name apart from those of other running processes and earlier
    // requests, as in taskherd-4711-3. Unloading goes by this name, so it works without the
    // script's number.
    std::string name = "taskherd-" + std::to_string(getpid()) + "-" + std::to_string(c.serial);
    int id = load_script(c.bus.bus, file.path, name);
    // Stops at the first step that fails, so a script that did not start is not waited for.
    bool ok = id >= 0 && run_script(c.bus.bus, id) && wait_for_answer(c);
    // Done whatever the outcome, so that a script that ran but did not answer is not left loaded.
    // `file` is removed only after this, on return.
    unload_script(c.bus.bus, name);
    if (ok) *answer = c.answer;
    return ok;
}

}  // namespace taskherd::kwin
