// The window handles of every desktop family in one place. A handle is 32
// bits; each family takes its handles from its range here, so that no two
// ranges that can be seen together collide: the X ids of Xwayland beside a
// compositor's own windows, and the ids of one desktop beside another's.
#pragma once

#include <string_view>

#include "platform/os2.h"

// The handles a family gives: base | (its own number & bits).
struct DesktopHandleRange {
    ULONG base;
    ULONG bits;
};

constexpr ULONG desktop_handle(DesktopHandleRange range, ULONG number) {
    return range.base | (number & range.bits);
}

// Handles of Wayland windows have the top bit set: X resource ids never do
// (their top three bits are 0), so the two never collide.
constexpr ULONG DESKTOP_WAYLAND_HANDLE = 0x80000000u;

// X11, and the Xwayland windows of every compositor: the X id itself.
constexpr DesktopHandleRange kX11Handles{0, 0x1FFFFFFFu};
// sway's containers: their con_id.
constexpr DesktopHandleRange kSwayHandles{DESKTOP_WAYLAND_HANDLE, 0x7FFFFFFFu};
// KWin's and GNOME Shell's windows: their numeric id, else the hash of their
// text id.
constexpr DesktopHandleRange kShellHandles{DESKTOP_WAYLAND_HANDLE, 0x7FFFFFFFu};
// wlroots toplevels, which carry no id: a hash of application id and title,
// with the next bit set too, clear of sway's containers (whose con_id counts
// up from 1).
constexpr DesktopHandleRange kWlrootsHandles{DESKTOP_WAYLAND_HANDLE | 0x40000000u, 0x3FFFFFFFu};

static_assert((kX11Handles.bits & DESKTOP_WAYLAND_HANDLE) == 0,
              "the X ids are clear of every Wayland range");

// The FNV-1a hash of `text`, going on from `hash`: the handle of a window
// that a desktop names only by text.
constexpr ULONG desktop_text_hash(std::string_view text, ULONG hash = 2166136261u) {
    for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
    return hash;
}
