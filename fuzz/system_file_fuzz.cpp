// libFuzzer target: any bytes as the simulated system's file. A file that
// loads is read through the window list, changed by one call and written
// back; what was written must load again as the same document.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/sim/sim_testing.h"
#include "platform/sim/store.h"

namespace {

std::string path;

void check(bool holds) {
    if (!holds) std::abort();
}

// In TMPDIR when set: a tmpfs there spares the disk a write per input.
bool start() {
    std::string dir = (std::filesystem::temp_directory_path() / "taskherd-fuzz-XXXXXX").string();
    check(mkdtemp(dir.data()) != nullptr);
    path = dir + "/system.json";
    setenv("TASKHERD_SYSTEM", path.c_str(), 1);
    unsetenv("TASKHERD_SIM_SELF");
    return true;
}

// What every listing does: the count of entries, then the entries themselves.
void read_switch_list() {
    ULONG count = WinQuerySwitchList(1, nullptr, 0);
    if (count == 0 || count > 4096) return;
    ULONG size = sizeof(ULONG) + count * sizeof(SWENTRY);
    std::vector<std::uint8_t> buffer(size);
    WinQuerySwitchList(1, reinterpret_cast<PSWBLOCK>(buffer.data()), size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool started = start();
    (void)started;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    sim_reset();
    char name[] = "taskherd";
    char* argv[] = {name, nullptr};
    if (platform_start(1, argv) != 0) return 0;
    read_switch_list();
    // One change that cannot break the file: an event of a failed open.
    HFILE h = 0;
    ULONG action = 0;
    DosOpen("C:\\FUZZ.TXT", &h, &action, 0, 0, 1, 0x40, nullptr);
    Json expected = store_model().doc;
    platform_finish();
    sim_reset();
    std::string fault;
    check(store_open(path, &fault));
    check(store_model().doc == expected);
    return 0;
}
