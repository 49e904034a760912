// is_ecs_system: whether the running system is eComStation, known by the
// module "SECURIT2" that only it carries; asked once per process.
#include "msg/language.h"
#include "msg/test_reset.h"
#include "platform/os2.h"

namespace {

bool decided = false;
bool answer = false;

}  // namespace

bool is_ecs_system() {
    if (decided) return answer;
    char failedModule[9] = {};
    HMODULE module = 0;
    answer = DosLoadModule(failedModule, sizeof failedModule, "SECURIT2", &module) == NO_ERROR;
    // Only its presence counts; the module itself is not used.
    if (module != 0) DosFreeModule(module);
    decided = true;
    return answer;
}

void ecs_reset_state() {
    decided = false;
    answer = false;
}
