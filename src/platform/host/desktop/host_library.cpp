// Opening a desktop's own library with dlopen and dlsym, as a program loads
// its optional libraries.
#include "platform/host/desktop/host_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> failures;

bool fail(const char* file) {
    // dlerror hands out its text once and forgets it, so it is read before any other dl call.
    const char* why = dlerror();
    failures.push_back(why != nullptr ? why : std::string(file) + ": cannot be loaded");
    return false;
}

}  // namespace

// RTLD_NOW makes unresolved functions of the library fail here, not in the middle of a later call.
// When a symbol is missing, the slots before it are already filled, so a caller must go by the
// result.
bool library_open(const char* file, std::initializer_list<LibrarySymbol> symbols) {
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return fail(file);
    for (const LibrarySymbol& s : symbols) {
        void* address = dlsym(handle, s.name);
        if (address == nullptr) return fail(file);
        static_assert(sizeof address == sizeof(void (*)()));
        // The slot points to a function pointer of unknown type, so the address is copied as
        // bytes.
        std::memcpy(s.slot, &address, sizeof address);
    }
    return true;
}

void library_report_failures() {
    for (const std::string& f : failures) std::fprintf(stderr, "taskherd: %s\n", f.c_str());
    failures.clear();
}
