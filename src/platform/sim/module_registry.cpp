// The registry of module paths and their handles.
#include "platform/sim/module_registry.h"

#include <unordered_map>
#include <vector>

namespace {

// Handles are given out in order of first use and kept in both directions, so the map and the
// vector must grow and be cleared together.
std::unordered_map<std::string, HMODULE> handleByPath;
std::vector<std::string> pathByHandle;  // position = handle - kFirstProcessModule

}  // namespace

HMODULE module_registry_handle(const std::string& path) {
    auto it = handleByPath.find(path);
    if (it != handleByPath.end()) return it->second;
    // The last free position is 0xFFFE, which gives handle 0xFFFF; after that new paths get 0.
    if (pathByHandle.size() > kLastProcessModule - kFirstProcessModule) return 0;
    HMODULE h = kFirstProcessModule + static_cast<HMODULE>(pathByHandle.size());
    pathByHandle.push_back(path);
    handleByPath.emplace(path, h);
    return h;
}

const std::string* module_registry_path(HMODULE hmod) {
    if (hmod < kFirstProcessModule || hmod - kFirstProcessModule >= pathByHandle.size())
        return nullptr;
    // Points into the vector: a newly registered path may move it.
    return &pathByHandle[hmod - kFirstProcessModule];
}

void module_registry_reset() {
    handleByPath.clear();
    pathByHandle.clear();
}
