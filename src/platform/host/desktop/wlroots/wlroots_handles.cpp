// Toplevel handles from the FNV-1a hash of application id and title, kept
// clear of X ids (top bit set) and of sway's container handles (next bit set).
#include "platform/host/desktop/wlroots/wlroots_handles.h"

#include <algorithm>

#include "platform/host/desktop/desktop_interface.h"

namespace {

constexpr ULONG kRange = DESKTOP_WAYLAND_HANDLE | 0x40000000u;
constexpr ULONG kHashBits = 0x3FFFFFFFu;

}  // namespace

std::vector<ULONG> toplevel_handles(const std::vector<ToplevelName>& names) {
    std::vector<ULONG> out;
    for (const ToplevelName& n : names) {
        ULONG hash = desktop_text_hash(n.title, desktop_text_hash(n.appId + '\n')) & kHashBits;
        while (std::find(out.begin(), out.end(), kRange | hash) != out.end()) {
            hash = (hash + 1) & kHashBits;
        }
        out.push_back(kRange | hash);
    }
    return out;
}
