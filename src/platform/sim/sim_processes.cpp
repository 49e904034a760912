// DosKillProcess on the simulated processes.
#include "platform/sim/sim.h"

namespace {

// Checks a kill request in order: the action, the pid, an exit already pending, then the process's
// own killRc, with 0 as default. sim_kill_process records each outcome, but only a result of
// NO_ERROR changes the model through OpKill.
APIRET kill_result(const SimModel& m, ULONG action, PID pid) {
    if (action != DKP_PROCESS && action != DKP_PROCESSTREE) return ERROR_INVALID_PARAMETER;
    std::size_t i = model_process_index(m, pid);
    if (i == kNoIndex) return ERROR_INVALID_PROCID;
    const Json& p = model_list(m, "processes")[i];
    if (p.contains("exitAtMs")) return ERROR_SIGNAL_PENDING;
    return static_cast<APIRET>(json_field(p, "killRc", 0));
}

}  // namespace

APIRET sim_kill_process(ULONG action, PID pid) {
    APIRET rc = kill_result(store_model(), action, pid);
    Json e = sim_event("DosKillProcess");
    e["action"] = action;
    e["pid"] = pid;
    e["rc"] = rc;
    sim_record(std::move(e));
    if (rc == NO_ERROR) store_change(OpKill{pid});
    return rc;
}
