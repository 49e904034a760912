// The module calls: the handle of DOSCALLS and its process-status entry
// points, module names of the tool and of the simulated processes, and the
// system modules that DosLoadModule can load.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/common/ascii_name.h"
#include "platform/sim/module_registry.h"
#include "platform/sim/sim.h"

namespace {

// Turns module handles into names, and names into handles, for three kinds of module: the tool
// itself and DOSCALLS under fixed handles, system modules loaded through sim_load_module, and
// modules of simulated processes known to the registry. Loading and freeing move a count in the
// table here, and module_name reads that count to decide whether a handle is still good. The table
// belongs to this process and is emptied by sim_modules_reset.
struct LoadedModule {
    std::string name;  // as the first successful load spelled it
    ULONG loads = 0;
};

// Position = handle - kFirstLoadedModule.
std::vector<LoadedModule> loaded;

LoadedModule* loaded_module(HMODULE hmod) {
    // The lower bound is tested first so that the subtraction cannot go below zero. The pointer
    // returned is good only until load_handle appends, which may move the vector.
    if (hmod < kFirstLoadedModule || hmod - kFirstLoadedModule >= loaded.size()) return nullptr;
    return &loaded[hmod - kFirstLoadedModule];
}

// A free leaves the entry in place, so a handle keeps its position: if PMWIN was loaded first and
// another module second, loading pmwin again returns kFirstLoadedModule + 0. A new entry starts
// with no loads, and the caller must count the first.
HMODULE load_handle(const std::string& name) {
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        if (ascii_iequal(loaded[i].name, name)) return kFirstLoadedModule + static_cast<HMODULE>(i);
    }
    loaded.push_back({name, 0});
    return kFirstLoadedModule + static_cast<HMODULE>(loaded.size() - 1);
}

bool module_listed(const SimModel& m, const std::string& name) {
    const Json& system = model_section(m, "system");
    auto modules = system.find("modules");
    if (modules == system.end()) return false;
    for (const Json& v : *modules) {
        if (v.is_string() && ascii_iequal(v.get_ref<const std::string&>(), name)) return true;
    }
    return false;
}

// The name of a module handle, or null when it names no module now.
const std::string* module_name(HMODULE hmod) {
    static const std::string kDosCalls = "DOSCALLS";
    if (hmod == kSelfModule) return &sim_self().exePath;
    if (hmod == kDosCallsModule) return &kDosCalls;
    if (LoadedModule* l = loaded_module(hmod)) return l->loads > 0 ? &l->name : nullptr;
    const std::string* path = module_registry_path(hmod);
    const std::vector<ULONG>& uses = store_model().moduleUses;
    // A registry path alone is not enough: the current model must also count a use of the handle.
    // The size test has to precede the index.
    if (path == nullptr || hmod >= uses.size() || uses[hmod] == 0) return nullptr;
    return path;
}

}  // namespace

APIRET sim_query_module_name(HMODULE hmod, ULONG cbName, PCHAR pch) {
    const std::string* name = module_name(hmod);
    if (name == nullptr) return ERROR_INVALID_HANDLE;
    if (pch == nullptr) return ERROR_INVALID_PARAMETER;
    // The terminating null needs a byte too: DOSCALLS has 8 characters, so a cbName of 8 fails and
    // 9 is enough.
    if (name->size() >= cbName) return ERROR_BAD_LENGTH;
    std::memcpy(pch, name->c_str(), name->size() + 1);
    return NO_ERROR;
}

APIRET sim_query_module_handle(PCSZ pszModname, PHMODULE phmod) {
    if (pszModname == nullptr || phmod == nullptr) return ERROR_INVALID_PARAMETER;
    if (!ascii_iequal(pszModname, "DOSCALLS")) return ERROR_MOD_NOT_FOUND;
    *phmod = kDosCallsModule;
    return NO_ERROR;
}

APIRET sim_query_proc_addr(HMODULE hmod, ULONG ordinal, PCSZ, PFN* ppfn) {
    if (ppfn == nullptr) return ERROR_INVALID_PARAMETER;
    if (hmod != kDosCallsModule)
        return module_name(hmod) ? ERROR_INVALID_ORDINAL : ERROR_INVALID_HANDLE;
    const Json& system = model_section(store_model(), "system");
    // Without the field both entry points exist; "16" leaves only the 16-bit one, and a value
    // other than these two leaves neither.
    std::string service = json_text(system, "sysStateService", "32");
    if (ordinal == ORD_DOSQUERYSYSSTATE && service == "32") {
        *ppfn = reinterpret_cast<PFN>(&sim_query_sys_state);
        return NO_ERROR;
    }
    if (ordinal == ORD_DOSQPROCSTATUS16 && (service == "32" || service == "16")) {
        *ppfn = reinterpret_cast<PFN>(&sim_qprocstatus16);
        return NO_ERROR;
    }
    return ERROR_INVALID_ORDINAL;
}

APIRET sim_load_module(PSZ pszObject, ULONG cbObject, PCSZ pszModname, PHMODULE phmod) {
    if (pszModname == nullptr || phmod == nullptr) return ERROR_INVALID_PARAMETER;
    std::string name = pszModname;
    APIRET rc = ERROR_FILE_NOT_FOUND;
    if (module_listed(store_model(), name)) {
        *phmod = load_handle(name);
        ++loaded_module(*phmod)->loads;
        rc = NO_ERROR;
    } else if (pszObject != nullptr && cbObject > 0) {
        // One byte is kept for the null, so PMWIN with a cbObject of 4 comes back as PMW.
        std::size_t n = std::min<std::size_t>(name.size(), cbObject - 1);
        std::memcpy(pszObject, name.data(), n);
        pszObject[n] = '\0';
    }
    Json e = sim_event("DosLoadModule");
    e["name"] = name;
    e["rc"] = rc;
    sim_record(std::move(e));
    return rc;
}

APIRET sim_free_module(HMODULE hmod) {
    LoadedModule* l = loaded_module(hmod);
    // The count is unsigned, so a handle with no loads left must be refused before the decrement.
    if (l == nullptr || l->loads == 0) return ERROR_INVALID_HANDLE;
    --l->loads;
    Json e = sim_event("DosFreeModule");
    e["name"] = l->name;
    sim_record(std::move(e));
    return NO_ERROR;
}

void sim_modules_reset() { loaded.clear(); }
