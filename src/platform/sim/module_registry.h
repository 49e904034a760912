// Module handles of the executables the simulated processes run: one per
// path, stable for the life of the tool process however the file changes.
#pragma once

#include <string>

#include "platform/os2.h"

// Process records hold module handles in 16 bits, so these stay below 0x10000.
constexpr HMODULE kFirstProcessModule = 0x0001;
constexpr HMODULE kLastProcessModule = 0xFFFF;

// The handle of `path`, assigned on first use; 0 once every handle is taken.
HMODULE module_registry_handle(const std::string& path);
// The path a handle was assigned to, or null.
const std::string* module_registry_path(HMODULE hmod);
void module_registry_reset();
