// Notices of the desktop half, taken from the catalogue the program speaks,
// each said once per connection.
#include "platform/host/desktop/host_desktop_notice.h"

#include <array>
#include <set>
#include <vector>

#include "platform/common/bound_catalogue.h"

namespace {

// Writes catalogue messages to standard error, remembering the numbers already said in this set
// until desktop_notices_reset empties it.
std::set<ULONG> said;

}  // namespace

void desktop_notice(ULONG number, const char* insert) { desktop_notice(number, {insert}); }

void desktop_notice(ULONG number, std::initializer_list<const char*> inserts) {
    // The number alone decides, and is recorded before the text is fetched: a repeat with other
    // inserts stays silent too.
    if (!said.insert(number).second) return;
    const char* file = bound_catalogue_in_use();
    if (file == nullptr) file = "TASKHENG.MSG";
    std::array<char, 1024> text{};
    ULONG length = 0;
    std::vector<PCHAR> table;
    for (const char* insert : inserts) table.push_back(const_cast<PCHAR>(insert));
    // The text is written by its returned length, not up to a terminating zero.
    DosGetMessage(table.data(), static_cast<ULONG>(table.size()), text.data(), text.size(), number,
                  file, &length);
    ULONG written = 0;
    DosWrite(HF_STDERR, text.data(), length, &written);
}

void desktop_notices_reset() { said.clear(); }
