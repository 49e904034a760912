// Applying a recorded operation to the model.
#include "platform/sim/ops.h"

namespace {

// The visitor for SimOp. It needs an overload for each alternative of the variant, or std::visit
// does not compile, so a new operation is added in both places.
struct Apply {
    SimModel& m;
    std::string* fault;

    bool operator()(const OpEvent& op) const {
        model_append_event(m, op.event);
        return true;
    }
    // The one operation here that can fail: its result and fault go back to the caller, while the
    // others return true and leave fault alone.
    bool operator()(const OpClock& op) const { return model_advance_clock(m, op.ms, fault); }
    bool operator()(const OpKill& op) const {
        model_kill(m, op.pid);
        return true;
    }
    bool operator()(const OpEndProcess& op) const {
        model_end_process(m, op.pid);
        return true;
    }
    bool operator()(const OpWindowPos& op) const {
        model_window_pos(m, op.hwnd, op.behind, op.x, op.y, op.cx, op.cy, op.fl);
        return true;
    }
    bool operator()(const OpRestore& op) const {
        model_restore(m, op.hwnd);
        return true;
    }
    bool operator()(const OpFocus& op) const {
        model_focus(m, op.hwnd);
        return true;
    }
    bool operator()(const OpVisibility& op) const {
        model_visibility(m, op.hswitch, op.visibility);
        return true;
    }
    bool operator()(const OpWindowState& op) const {
        model_window_state(m, op.hwnd, op.what, op.value);
        return true;
    }
    bool operator()(const OpQueue& op) const {
        // When closing, the owner is not stored but picks which of several queues with this name
        // goes.
        op.open ? model_open_queue(m, op.name, op.owner) : model_close_queue(m, op.name, op.owner);
        return true;
    }
    bool operator()(const OpCopy& op) const {
        // Ending a copy goes by pid alone; the owner only matters when one is added.
        op.running ? model_add_copy(m, op.pid, op.owner) : model_end_copy(m, op.pid);
        return true;
    }
    bool operator()(const OpDropEnded&) const {
        model_drop_ended_holders(m);
        return true;
    }
};

}  // namespace

bool op_apply(SimModel& m, const SimOp& op, std::string* fault) {
    return std::visit(Apply{m, fault}, op);
}
