// What a desktop of today keeps about a simulated frame beyond PM's SWP: its
// application name, workspace, focus, full screen and above the others.
#include <array>

#include "msg/message_numbers.h"
#include "platform/common/bound_catalogue.h"
#include "platform/common/text_out.h"
#include "platform/sim/sim.h"

namespace {

// Answers queries about a frame's desktop state from its switch-list entry in the model, and
// changes that state. Each call finds the entry by window handle first; a change is then judged by
// state_change_rc, recorded as an event whatever the verdict, and handed to the store only if
// accepted. The number of workspaces in the "pm" section steers both reading and changing, with 0
// meaning a desktop that has none.
const Json* frame_of(const SimModel& m, HWND hwnd, std::size_t* index) {
    std::size_t i = model_entry_by_hwnd(m, hwnd);
    if (i == kNoIndex) return nullptr;
    *index = i;
    return &model_list(m, "switchList")[i];
}

// An entry has the focus by its own mark, or when the focus is its frame or
// its client window.
bool has_focus(const SimModel& m, const Json& e, std::size_t i) {
    if (json_flag(e, "focused", false)) return true;
    auto focus = static_cast<HWND>(json_field(m.doc, "focus", 0));
    // A focus of 0, which is also the default when the document has none, matches no entry.
    return focus != 0 && (focus == entry_hwnd(e, i) || focus == entry_client(e, i));
}

LONG workspace_count(const SimModel& m) {
    return static_cast<LONG>(json_field(model_section(m, "pm"), "workspaces", 1));
}

const char* state_name(ULONG what) {
    switch (what) {
        case WST_WORKSPACE: return "workspace";
        case WST_FULLSCREEN: return "fullscreen";
        case WST_ABOVE: return "above";
        // A request with an unknown code still gets its event, with an empty name in it.
        default: return "";
    }
}

// A simulated desktop without workspaces says so as a real one does, in the
// language the program speaks.
void say_unsupported() {
    const char* file = bound_catalogue_in_use();
    std::array<char, 256> text{};
    ULONG length = 0;
    PCHAR insert = const_cast<PCHAR>("sim");
    DosGetMessage(&insert, 1, text.data(), text.size(), MSG_DESKTOP_UNSUPPORTED,
                  file != nullptr ? file : "TASKHENG.MSG", &length);
    ULONG written = 0;
    DosWrite(HF_STDERR, text.data(), length, &written);
}

APIRET state_change_rc(const SimModel& m, const Json* e, ULONG what, LONG value) {
    if (e == nullptr) return PMERR_INVALID_HWND;
    if (what == WST_WORKSPACE) {
        LONG count = workspace_count(m);
        // Tested before the range, since with a count of 0 no value could pass and the caller
        // would be told of a wrong parameter instead of a missing feature. With 4 workspaces, 1 to
        // 4 pass while 0 and 5 are refused.
        if (count == 0) return ERROR_NOT_SUPPORTED;
        if (value < 1 || value > count) return ERROR_INVALID_PARAMETER;
        return NO_ERROR;
    }
    return what == WST_FULLSCREEN || what == WST_ABOVE ? NO_ERROR : ERROR_INVALID_PARAMETER;
}

}  // namespace

ULONG sim_win_query_window_app(HWND hwnd, ULONG index, ULONG cbApp, PCHAR pszApp) {
    std::size_t i = 0;
    const Json* e = frame_of(store_model(), hwnd, &i);
    // Index 0 is the only one with a name, so a caller that counts upwards gets 0 at index 1.
    if (e == nullptr || index != 0) return 0;
    return text_out(json_text(*e, "app", ""), cbApp, pszApp);
}

BOOL sim_win_query_window_state(HWND hwnd, PWINSTATE pws) {
    const SimModel& m = store_model();
    std::size_t i = 0;
    const Json* e = frame_of(m, hwnd, &i);
    if (pws == nullptr || e == nullptr) return FALSE;
    *pws = WINSTATE{};
    // Without workspaces the answer is WKS_NONE whatever the entry holds; otherwise an entry
    // without the field counts as being on workspace 1.
    pws->lWorkspace =
        workspace_count(m) == 0 ? WKS_NONE : static_cast<LONG>(json_field(*e, "workspace", 1));
    pws->fFocused = has_focus(m, *e, i);
    pws->fFullscreen = json_flag(*e, "fullscreen", false);
    pws->fAbove = json_flag(*e, "above", false);
    return TRUE;
}

APIRET sim_win_set_window_state(HWND hwnd, ULONG what, LONG value) {
    const SimModel& m = store_model();
    std::size_t i = 0;
    APIRET rc = state_change_rc(m, frame_of(m, hwnd, &i), what, value);
    Json ev = sim_event("WinSetWindowState");
    ev["hwnd"] = hwnd;
    ev["what"] = state_name(what);
    ev["value"] = value;
    ev["rc"] = rc;
    sim_record(std::move(ev));
    if (rc == NO_ERROR) store_change(OpWindowState{hwnd, what, value});
    if (rc == ERROR_NOT_SUPPORTED) say_unsupported();
    return rc;
}
