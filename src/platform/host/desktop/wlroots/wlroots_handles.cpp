// Toplevel handles from the FNV-1a hash of application id and title, kept
// in the wlroots range of desktop_handles.h.
#include "platform/host/desktop/wlroots/wlroots_handles.h"

#include <algorithm>

#include "platform/host/desktop/desktop_handles.h"

namespace taskherd::wlroots {

std::vector<ULONG> toplevel_handles(const std::vector<ToplevelName>& names) {
    std::vector<ULONG> out;
    for (const ToplevelName& n : names) {
        ULONG hash = desktop_text_hash(n.title, desktop_text_hash(n.appId + '\n'));
        while (std::find(out.begin(), out.end(), desktop_handle(kWlrootsHandles, hash)) !=
               out.end()) {
            hash = (hash + 1) & kWlrootsHandles.bits;
        }
        out.push_back(desktop_handle(kWlrootsHandles, hash));
    }
    return out;
}

}  // namespace taskherd::wlroots
