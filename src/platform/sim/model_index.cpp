// The indexes beside the document, and the switch-list defaults that depend
// on an entry's position.
#include "platform/common/status_records.h"
#include "platform/sim/model.h"
#include "platform/sim/module_registry.h"

namespace {

// A function-local static, so the reference stays valid after the call. model_section hands it out
// for a section that is missing or not an object, and callers can then read their defaults from it
// without a check of their own.
const Json& empty_object() {
    static const Json value = Json::object();
    return value;
}

const Json& empty_array() {
    static const Json value = Json::array();
    return value;
}

// A key that two items share, at the later one's place.
struct Clash {
    // This start value has to compare above every real index, since seal only takes a clash whose
    // later item comes before the one already kept.
    std::size_t later = kNoIndex;
    std::size_t first = 0;
    // Null means that no clash was found; no_clash tests this field and not the two indexes.
    const char* field = nullptr;
};

// Seals `index`, keeping in `clash` whichever clash comes first in the list
// (on one item, the field checked first).
void seal(KeyIndex& index, const char* field, Clash* clash) {
    std::size_t later = 0, first = 0;
    // A true result from the index means its keys are unique. The >= makes the field sealed first
    // win a tie: with a hwnd clash kept at entry 5, an hswitch clash at entry 5 is ignored, while
    // a client clash at entry 3 replaces it.
    if (index.seal(&later, &first) || later >= clash->later) return;
    *clash = {later, first, field};
}

// Turns a kept clash into the fault text, for example "processes[4].pid: duplicate of
// processes[1].pid". Without a clash, fault is left as it was.
bool no_clash(const Clash& c, const char* list, std::string* fault) {
    if (c.field == nullptr) return true;
    *fault = std::string(list) + "[" + std::to_string(c.later) + "]." + c.field +
             ": duplicate of " + list + "[" + std::to_string(c.first) + "]." + c.field;
    return false;
}

bool index_processes(SimModel& m, std::string* fault) {
    const Json& processes = model_list(m, "processes");
    m.processByPid.reserve(processes.size());
    m.processModule.reserve(processes.size());
    // Assigned and not added to, which is why model_index need not clear it. Each process then
    // adds its own size, counted with one thread when "threads" is missing.
    m.statusSize = kStatusFrameSize;
    for (std::size_t i = 0; i < processes.size(); ++i) {
        const Json& p = processes[i];
        m.statusSize +=
            status_process_size(static_cast<std::uint64_t>(json_field(p, "threads", 1)));
        m.processByPid.add(static_cast<PID>(json_field(p, "pid", 0)), i);
        auto module = p.find("module");
        HMODULE h = 0;
        if (module != p.end() && module->is_string()) {
            h = module_registry_handle(module->get_ref<const std::string&>());
            // moduleUses is indexed by the handle itself, so it must be one longer than the
            // highest handle: handle 7 on a vector of 3 grows it to 8. Handle 0 means no module,
            // or none left to assign, and is not counted.
            if (h != 0 && m.moduleUses.size() <= h) m.moduleUses.resize(h + 1);
            if (h != 0) ++m.moduleUses[h];
        }
        // Pushed for every process, 0 included, so that processModule[i] always belongs to
        // processes[i].
        m.processModule.push_back(h);
        if (p.contains("exitAtMs"))
            m.pendingExits.push_back(static_cast<PID>(json_field(p, "pid", 0)));
    }
    Clash clash;
    seal(m.processByPid, "pid", &clash);
    return no_clash(clash, "processes", fault);
}

bool index_entries(SimModel& m, std::string* fault) {
    const Json& entries = model_list(m, "switchList");
    m.entryByHwnd.reserve(entries.size());
    m.entryByHswitch.reserve(entries.size());
    m.entryByClient.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Json& e = entries[i];
        // Entries without the field are indexed under their position's default, so a handle
        // written in the file can also clash with another entry's default.
        m.entryByHwnd.add(entry_hwnd(e, i), i);
        m.entryByHswitch.add(entry_hswitch(e, i), i);
        HWND client = entry_client(e, i);
        // A client of 0 stays out of the index, so several entries may have it without counting as
        // duplicates.
        if (client != 0) m.entryByClient.add(client, i);
    }
    // Sealed in the order the fields are checked: of two clashes on one
    // entry, the first field's is kept.
    Clash clash;
    seal(m.entryByHwnd, "hwnd", &clash);
    seal(m.entryByHswitch, "hswitch", &clash);
    seal(m.entryByClient, "client", &clash);
    return no_clash(clash, "switchList", fault);
}

}  // namespace

// Rebuilds every index from the document. The old contents must go first, because the two passes
// only add. A clash among the processes ends the work, so the switch list is then left unindexed
// and its own clashes are not reported.
bool model_index(SimModel& m, std::string* fault) {
    m.processByPid.clear();
    m.entryByHwnd.clear();
    m.entryByClient.clear();
    m.entryByHswitch.clear();
    m.moduleUses.clear();
    m.processModule.clear();
    m.pendingExits.clear();
    return index_processes(m, fault) && index_entries(m, fault);
}

// The result refers either into the document or to the shared empty object, so it must not be kept
// across a change to the document.
const Json& model_section(const SimModel& m, const char* name) {
    auto it = m.doc.find(name);
    return it != m.doc.end() && it->is_object() ? *it : empty_object();
}

const Json& model_list(const SimModel& m, const char* name) {
    auto it = m.doc.find(name);
    return it != m.doc.end() && it->is_array() ? *it : empty_array();
}

// The [] operator inserts a null under a missing name, which then becomes an empty array. A value
// of another type is replaced as well and its content lost. The indexes are not touched here.
Json& model_list_mut(SimModel& m, const char* name) {
    Json& list = m.doc[name];
    if (!list.is_array()) list = Json::array();
    return list;
}

Json& model_section_mut(SimModel& m, const char* name) {
    Json& section = m.doc[name];
    if (!section.is_object()) section = Json::object();
    return section;
}

std::size_t model_process_index(const SimModel& m, PID pid) { return m.processByPid.find(pid); }
std::size_t model_entry_by_hwnd(const SimModel& m, HWND hwnd) { return m.entryByHwnd.find(hwnd); }
// Zero is answered without a search, matching index_entries, which never adds it.
std::size_t model_entry_by_client(const SimModel& m, HWND hwnd) {
    return hwnd == 0 ? kNoIndex : m.entryByClient.find(hwnd);
}
std::size_t model_entry_by_hswitch(const SimModel& m, HSWITCH hswitch) {
    return m.entryByHswitch.find(hswitch);
}

// The default is the position plus one, so the first entry gets 1 and no default is 0. The index
// passed must be the entry's place in "switchList", or the result differs from the key it was
// indexed under.
HSWITCH entry_hswitch(const Json& entry, std::size_t index) {
    return static_cast<HSWITCH>(json_field(entry, "hswitch", static_cast<std::int64_t>(index) + 1));
}

HWND entry_hwnd(const Json& entry, std::size_t index) {
    // Entry 0 gets 0x80000100 and entry 2 gets 0x80000300. The gap of 0x100 leaves room for the
    // default client, one above the frame. Removing an entry shifts the defaults of those behind
    // it.
    std::int64_t fallback = 0x80000000LL + 0x100LL * (static_cast<std::int64_t>(index) + 1);
    return static_cast<HWND>(json_field(entry, "hwnd", fallback));
}

// Follows the entry's actual hwnd, given or default: a hwnd of 0x500 yields client 0x501. An
// explicit 0 in the file is kept.
HWND entry_client(const Json& entry, std::size_t index) {
    return static_cast<HWND>(
        json_field(entry, "client", static_cast<std::int64_t>(entry_hwnd(entry, index)) + 1));
}
