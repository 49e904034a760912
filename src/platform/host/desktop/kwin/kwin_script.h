// The text of the script that asks KWin for its windows or acts on one.
#pragma once

#include <string>

namespace taskherd::kwin {

// The script for one request, a JSON object with the fields the script
// reads: "action" ("list", "change", "activate", "close", "taskList"), "id",
// the change's flags and frame, "visible", and where to send the answer
// ("bus", "path", "iface") with the "serial" it carries back.
std::string kwin_script_text(const std::string& requestJson);

}  // namespace taskherd::kwin
