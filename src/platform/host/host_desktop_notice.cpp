// Notices of the desktop half, taken from the catalogue the program speaks,
// each said once per connection.
#include "platform/host/host_desktop_notice.h"

#include <array>
#include <set>

#include "platform/common/bound_catalogue.h"

namespace {

std::set<ULONG> said;

}  // namespace

void desktop_notice(ULONG number, const char* insert) {
    if (!said.insert(number).second) return;
    const char* file = bound_catalogue_in_use();
    if (file == nullptr) file = "TASKHENG.MSG";
    std::array<char, 512> text{};
    ULONG length = 0;
    PCHAR table[] = {const_cast<PCHAR>(insert)};
    DosGetMessage(table, 1, text.data(), text.size(), number, file, &length);
    ULONG written = 0;
    DosWrite(HF_STDERR, text.data(), length, &written);
}

void desktop_notices_reset() { said.clear(); }
