// Reading the window list into a buffer of the caller's.
#pragma once

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/os2.h"

struct FreeBlock {
    void operator()(SWBLOCK* p) const { std::free(p); }
};
using SwitchListBuffer = std::unique_ptr<SWBLOCK, FreeBlock>;

// Reads the window list into a new buffer (replacing `buffer`) and sets
// `count`. 0; 8 after MSG_NO_MEMORY; or the low 16 bits of WinGetLastError after
// MSG_NO_WINDOW_LIST.
APIRET read_window_list(HAB hab, SwitchListBuffer& buffer, ULONG* count);

// The entries of a window-list buffer, as many as read_window_list counted.
SWENTRY* switch_entries(SWBLOCK* block);

// The entry's title, whole where the system keeps more than the entry holds.
std::string entry_title(const SWENTRY& entry);

// The frame's application name at `index`: none past the last, empty when
// the desktop's answer changed between asking its length and reading it.
std::optional<std::string> window_app(HWND hwnd, ULONG index);
