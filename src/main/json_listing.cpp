// The JSON listing: one object per selected entry, its keys in a fixed order.
#include "main/json_listing.h"

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "main/help_and_listing.h"
#include "main/window_list.h"

namespace {

using Ordered = nlohmann::ordered_json;

constexpr ULONG kModuleNameSize = 260;

// The desktop's application name of the frame, null when it has none.
Ordered app_of(HWND hwnd) {
    std::optional<std::string> app = window_app(hwnd, 0);
    if (!app) return nullptr;
    return *app;
}

}  // namespace

struct JsonListing::Rows {
    Ordered array = Ordered::array();
    std::unordered_map<ULONG, HMODULE> modules;  // by pid, filled at the first look
    bool modulesRead = false;
    std::unordered_map<ULONG, Ordered> exes;  // by pid: the windows of one process share it
    LONG screenHeight = -1;

    // Without a picture of every process, each window's owner is asked for
    // alone; a picture already taken is looked up by pid.
    Ordered exe_of(const ProcessSnapshot* snapshot, ULONG pid) {
        auto known = exes.find(pid);
        if (known != exes.end()) return known->second;
        return exes[pid] = exe_now(snapshot, pid);
    }

    Ordered exe_now(const ProcessSnapshot* snapshot, ULONG pid) {
        if (pid == 0 || snapshot == nullptr) return nullptr;
        HMODULE module = 0;
        if (snapshot->deferred) {
            module = snapshot_module(snapshot, pid);
        } else {
            if (!modulesRead) {
                for (const QSPREC* r = snapshot_first(snapshot); r != nullptr;
                     r = snapshot_next(snapshot, r))
                    modules.emplace(r->pid, r->hMte);
                modulesRead = true;
            }
            auto it = modules.find(pid);
            module = it != modules.end() ? it->second : 0;
        }
        char name[kModuleNameSize];
        if (module == 0 || DosQueryModuleName(module, sizeof name, name) != NO_ERROR)
            return nullptr;
        return std::string(name);
    }

    // The frame with the origin at the top left, null where it is unknown.
    void add_frame(Ordered& row, bool read, const SWP& swp) {
        bool known = read && (swp.cx != 0 || swp.cy != 0);
        if (known && screenHeight < 0) screenHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
        row["x"] = known ? Ordered(swp.x) : Ordered(nullptr);
        row["y"] = known ? Ordered(screenHeight - (swp.y + swp.cy)) : Ordered(nullptr);
        row["width"] = known ? Ordered(swp.cx) : Ordered(nullptr);
        row["height"] = known ? Ordered(swp.cy) : Ordered(nullptr);
    }
};

JsonListing::JsonListing() : rows_(std::make_unique<Rows>()) {}
JsonListing::~JsonListing() = default;

void JsonListing::add(const SWENTRY& entry, const ProcessSnapshot* snapshot) {
    const SWCNTRL& c = entry.swctl;
    SWP swp{};
    bool read = WinQueryWindowPos(c.hwnd, &swp);
    WINSTATE state{WKS_NONE, FALSE, FALSE, FALSE};
    if (!WinQueryWindowState(c.hwnd, &state)) state = WINSTATE{WKS_NONE, FALSE, FALSE, FALSE};
    Ordered row;
    row["handle"] = c.hwnd;
    row["pid"] = c.idProcess;
    row["type"] = session_type_name(c.bProgType & 0xFF);
    row["typeCode"] = c.bProgType;
    row["title"] = entry_title(entry);
    row["app"] = app_of(c.hwnd);
    row["workspace"] = state.lWorkspace == WKS_NONE ? Ordered(nullptr) : Ordered(state.lWorkspace);
    row["focused"] = state.fFocused != FALSE;
    row["minimized"] = (swp.fl & SWP_MINIMIZE) != 0;
    row["maximized"] = (swp.fl & SWP_MAXIMIZE) != 0;
    row["fullscreen"] = state.fFullscreen != FALSE;
    row["above"] = state.fAbove != FALSE;
    row["hidden"] = (swp.fl & SWP_HIDE) != 0;
    row["inTaskList"] = (c.uchVisibility & SWL_INVISIBLE) == 0;
    rows_->add_frame(row, read, swp);
    row["exe"] = rows_->exe_of(snapshot, c.idProcess);
    rows_->array.push_back(std::move(row));
}

void JsonListing::print() const {
    int indent = isatty(STDOUT_FILENO) ? 2 : -1;
    // A title that is not valid UTF-8 gets U+FFFD where it breaks.
    std::string text =
        rows_->array.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}
