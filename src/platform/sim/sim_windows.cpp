// Presentation Manager on the simulated window list: anchor block and queue,
// the switch list, frame windows and their positions, messages and focus.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/sim/sim.h"

namespace {

// Plays the window manager over the model's "switchList" and "pm" sections. Queries find an entry
// by its handle and translate its JSON fields into PM structures. Calls that act on a window look
// up the handle, record an event even when the lookup fails, and only then store a change if there
// is one to make. Failures of frame lookups and of the switch-list query are kept in one shared
// error value until it is read.
constexpr HAB kHab = 1;
constexpr HMQ kHmq = 0x10001;

// Successful calls leave an earlier error standing; only sim_win_get_last_error and
// sim_windows_reset clear it.
ERRORID lastError = 0;

SWENTRY switch_entry(const Json& e, std::size_t i) {
    SWENTRY s{};
    s.hswitch = entry_hswitch(e, i);
    s.swctl.hwnd = entry_hwnd(e, i);
    s.swctl.idProcess = static_cast<PID>(json_field(e, "pid", 0));
    s.swctl.uchVisibility = static_cast<ULONG>(json_field(e, "visibility", SWL_VISIBLE));
    s.swctl.fbJump = static_cast<ULONG>(json_field(e, "jump", 1));
    s.swctl.bProgType = static_cast<ULONG>(json_field(e, "progType", PROG_PM));
    std::string title = json_text(e, "title", "");
    // One byte is held back, and the structure starts zeroed, so a title that is cut short still
    // ends in a terminator.
    std::size_t n = std::min<std::size_t>(title.size(), sizeof s.swctl.szSwtitle - 1);
    std::memcpy(s.swctl.szSwtitle, title.data(), n);
    return s;
}

// The switch-list entry whose frame is `hwnd`, or null (and the PM error set).
const Json* frame_entry(const SimModel& m, HWND hwnd, std::size_t* index) {
    // The pointer returned below goes into the live model, which a later store_model or
    // store_change may replace by reloading the file, so callers must be done with it by then.
    std::size_t i = model_entry_by_hwnd(m, hwnd);
    if (i == kNoIndex) {
        lastError = PMERR_INVALID_HWND;
        return nullptr;
    }
    if (index != nullptr) *index = i;
    return &model_list(m, "switchList")[i];
}

}  // namespace

HAB sim_win_initialize(ULONG) {
    // A zero handle means PM is unavailable, and sim_win_create_msg_queue then refuses it because
    // it accepts kHab alone.
    return json_flag(model_section(store_model(), "pm"), "available", true) ? kHab : 0;
}

BOOL sim_win_terminate(HAB hab) { return hab == kHab; }

HMQ sim_win_create_msg_queue(HAB hab, LONG) { return hab == kHab ? kHmq : 0; }

BOOL sim_win_destroy_msg_queue(HMQ hmq) { return hmq == kHmq; }

ULONG sim_win_query_switch_list(HAB, PSWBLOCK pswblk, ULONG usDataLength) {
    const SimModel& m = store_model();
    const Json& list = model_list(m, "switchList");
    // A null block asks just for the number of entries; this is answered before switchListError is
    // looked at, so the count is returned even when the list itself is set to fail.
    if (pswblk == nullptr) return static_cast<ULONG>(list.size());
    const Json& pm = model_section(m, "pm");
    if (ERRORID e = static_cast<ERRORID>(json_field(pm, "switchListError", 0))) {
        lastError = e;
        return 0;
    }
    if (usDataLength < sizeof(ULONG)) {
        lastError = PMERR_INVALID_PARAMETER;
        return 0;
    }
    // Only whole entries are written: space for the count plus two and a half entries gives 2, and
    // space for the count alone gives 0.
    ULONG fit = (usDataLength - sizeof(ULONG)) / sizeof(SWENTRY);
    ULONG count = std::min<ULONG>(fit, static_cast<ULONG>(list.size()));
    pswblk->cswentry = count;
    auto* at = reinterpret_cast<BYTE*>(pswblk) + offsetof(SWBLOCK, aswentry);
    for (ULONG i = 0; i < count; ++i) {
        SWENTRY s = switch_entry(list[i], i);
        std::memcpy(at + i * sizeof(SWENTRY), &s, sizeof s);
    }
    return count;
}

ERRORID sim_win_get_last_error(HAB) {
    ERRORID e = lastError;
    lastError = 0;
    return e;
}

HWND sim_win_window_from_id(HWND hwndParent, ULONG id) {
    std::size_t i = 0;
    const Json* e = frame_entry(store_model(), hwndParent, &i);
    // An unknown parent has set the PM error by now, whereas an id other than FID_CLIENT on a
    // valid frame returns 0 without touching it.
    if (e == nullptr || id != FID_CLIENT) return 0;
    return entry_client(*e, i);
}

BOOL sim_win_query_window_pos(HWND hwnd, PSWP pswp) {
    if (pswp == nullptr) return FALSE;
    const Json* e = frame_entry(store_model(), hwnd, nullptr);
    if (e == nullptr) return FALSE;
    *pswp = SWP{};
    std::string state = json_text(*e, "state", "normal");
    // Any other state text sets neither flag. SWP_HIDE is decided separately, so a hidden
    // minimized window reports both.
    if (state == "minimized") pswp->fl |= SWP_MINIMIZE;
    if (state == "maximized") pswp->fl |= SWP_MAXIMIZE;
    if (json_flag(*e, "hidden", false)) pswp->fl |= SWP_HIDE;
    pswp->x = static_cast<LONG>(json_field(*e, "x", 0));
    pswp->y = static_cast<LONG>(json_field(*e, "y", 0));
    pswp->cx = static_cast<LONG>(json_field(*e, "cx", 640));
    pswp->cy = static_cast<LONG>(json_field(*e, "cy", 480));
    pswp->hwnd = hwnd;
    return TRUE;
}

BOOL sim_win_set_window_pos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy,
                            ULONG fl) {
    const Json* e = frame_entry(store_model(), hwnd, nullptr);
    // refusePos makes a valid window reject the move; that returns FALSE but, unlike an unknown
    // handle, sets no PM error.
    bool ok = e != nullptr && !json_flag(*e, "refusePos", false);
    Json ev = sim_event("WinSetWindowPos");
    ev["hwnd"] = hwnd;
    ev["behind"] = hwndInsertBehind;
    ev["x"] = x;
    ev["y"] = y;
    ev["cx"] = cx;
    ev["cy"] = cy;
    ev["fl"] = fl;
    ev["ok"] = ok;
    sim_record(std::move(ev));
    if (ok) store_change(OpWindowPos{hwnd, hwndInsertBehind, x, y, cx, cy, fl});
    return ok ? TRUE : FALSE;
}

BOOL sim_win_post_msg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    const SimModel& m = store_model();
    std::size_t frame = model_entry_by_hwnd(m, hwnd);
    // Client handles are accepted as targets as well, but only a frame handle can lead to a close
    // or restore below.
    bool known = frame != kNoIndex || model_entry_by_client(m, hwnd) != kNoIndex;
    bool closes = false;
    PID owner = 0;
    if (frame != kNoIndex) {
        const Json& e = model_list(m, "switchList")[frame];
        // An entry whose onClose is anything but "exit" takes a close message, and the caller gets
        // TRUE, yet its process keeps running.
        closes = json_text(e, "onClose", "exit") == "exit";
        owner = static_cast<PID>(json_field(e, "pid", 0));
    }
    Json ev = sim_event("WinPostMsg");
    ev["hwnd"] = hwnd;
    ev["msg"] = msg;
    ev["mp1"] = mp1;
    ev["mp2"] = mp2;
    sim_record(std::move(ev));
    if (frame == kNoIndex) return known ? TRUE : FALSE;
    bool closing = msg == WM_QUIT || (msg == WM_SYSCOMMAND && mp1 == SC_CLOSE);
    if (closing && closes) {
        // Closing ends the process that owns the entry, by pid, rather than removing just this one
        // window.
        store_change(OpEndProcess{owner});
    } else if (msg == WM_SYSCOMMAND && mp1 == SC_RESTORE) {
        store_change(OpRestore{hwnd});
    }
    return TRUE;
}

BOOL sim_win_focus_change(HWND, HWND hwndNewFocus, ULONG flFocusChange) {
    const SimModel& m = store_model();
    // Either a frame or a client handle may take the focus; a miss is reported by the return value
    // alone, not through lastError.
    bool ok = model_entry_by_hwnd(m, hwndNewFocus) != kNoIndex ||
              model_entry_by_client(m, hwndNewFocus) != kNoIndex;
    Json ev = sim_event("WinFocusChange");
    ev["hwnd"] = hwndNewFocus;
    ev["fl"] = flFocusChange;
    ev["ok"] = ok;
    sim_record(std::move(ev));
    if (ok) store_change(OpFocus{hwndNewFocus});
    return ok ? TRUE : FALSE;
}

ULONG sim_win_change_switch_entry(HSWITCH hswitch, PSWCNTRL pswctl) {
    // Errors here are the return value itself, with 0 for success, so lastError stays untouched.
    if (pswctl == nullptr) return PMERR_INVALID_PARAMETER;
    bool known = model_entry_by_hswitch(store_model(), hswitch) != kNoIndex;
    Json ev = sim_event("WinChangeSwitchEntry");
    ev["hswitch"] = hswitch;
    ev["visibility"] = pswctl->uchVisibility;
    sim_record(std::move(ev));
    if (!known) return PMERR_INVALID_HWND;
    store_change(OpVisibility{hswitch, pswctl->uchVisibility});
    return 0;
}

LONG sim_win_query_sys_value(HWND, LONG iSysValue) {
    if (iSysValue != SV_CXSCREEN && iSysValue != SV_CYSCREEN) return 0;
    const Json& pm = model_section(store_model(), "pm");
    auto screen = pm.find("screen");
    // The default size applies only when "screen" is absent as a whole.
    if (screen == pm.end()) return iSysValue == SV_CXSCREEN ? 1024 : 768;
    std::int64_t v = 0;
    // Element 0 is the width and element 1 the height: with [800, 600], SV_CYSCREEN gives 600.
    json_integer((*screen)[iSysValue == SV_CXSCREEN ? 0 : 1], 0, 0x7FFFFFFF, &v);
    return static_cast<LONG>(v);
}

void sim_windows_reset() { lastError = 0; }
