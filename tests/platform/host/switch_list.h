// Reading the whole switch list through a backend's table, as the driver
// does: the count, then a buffer of that many entries.
#pragma once

#include <cstring>
#include <vector>

#include "platform/backend.h"

inline std::vector<SWENTRY> read_switch_list(const PlatformBackend& api, HAB hab) {
    ULONG n = api.winQuerySwitchList(hab, nullptr, 0);
    std::vector<BYTE> buffer(sizeof(SWBLOCK) + n * sizeof(SWENTRY));
    auto* block = reinterpret_cast<SWBLOCK*>(buffer.data());
    ULONG got = api.winQuerySwitchList(hab, block, static_cast<ULONG>(buffer.size()));
    std::vector<SWENTRY> out(got);
    if (got > 0) {
        std::memcpy(out.data(), buffer.data() + offsetof(SWBLOCK, aswentry), got * sizeof(SWENTRY));
    }
    return out;
}
