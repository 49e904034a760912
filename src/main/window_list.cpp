// Reading the window list: count, allocate one entry more, read.
#include "main/window_list.h"

#include <cstddef>
#include <cstdint>

#include "msg/messages.h"

APIRET read_window_list(HAB hab, SwitchListBuffer& buffer, ULONG* count) {
    *count = 0;
    std::uint64_t counted = WinQuerySwitchList(hab, nullptr, 0);
    std::uint64_t size = counted * sizeof(SWENTRY) + sizeof(SWBLOCK);
    buffer.reset();
    if (size <= UINT32_MAX) buffer.reset(static_cast<SWBLOCK*>(std::calloc(1, size)));
    if (buffer == nullptr) return msg_print(MSG_NO_MEMORY, ERROR_NOT_ENOUGH_MEMORY);
    auto bytes = static_cast<ULONG>(size);
    ULONG stored = WinQuerySwitchList(hab, buffer.get(), bytes);
    if (stored == 0) {
        // A list that holds no entries reads as 0 too; only an error code
        // makes it a failure.
        ERRORID error = WinGetLastError(hab) & 0xFFFF;
        return error == 0 ? NO_ERROR : msg_print(MSG_NO_WINDOW_LIST, error);
    }
    ULONG capacity = (bytes - sizeof(ULONG)) / sizeof(SWENTRY);
    *count = stored < capacity ? stored : capacity;
    SWENTRY* entries = switch_entries(buffer.get());
    for (ULONG i = 0; i < *count; ++i) entries[i].swctl.szSwtitle[MAXNAMEL + 3] = '\0';
    return NO_ERROR;
}

SWENTRY* switch_entries(SWBLOCK* block) {
    // The entries run on behind the block's one declared element.
    return reinterpret_cast<SWENTRY*>(reinterpret_cast<BYTE*>(block) + offsetof(SWBLOCK, aswentry));
}

std::string entry_title(const SWENTRY& entry) {
    ULONG length = WinQuerySwitchTitle(entry.hswitch, 0, nullptr);
    if (length == 0) return entry.swctl.szSwtitle;
    std::string title(length + 1, '\0');
    ULONG now = WinQuerySwitchTitle(entry.hswitch, length + 1, title.data());
    title.resize(now < length ? now : length);
    return title;
}

std::optional<std::string> window_app(HWND hwnd, ULONG index) {
    ULONG length = WinQueryWindowApp(hwnd, index, 0, nullptr);
    if (length == 0) return std::nullopt;
    std::string app(length + 1, '\0');
    app.resize(WinQueryWindowApp(hwnd, index, length + 1, app.data()) == length ? length : 0);
    return app;
}
