// Talking to KWin: each request runs as a script loaded through
// org.kde.kwin.Scripting, and the script's answer comes back as a call to an
// object of ours on the session bus.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace taskherd::kwin {

// Connects to the KWin that owns org.kde.KWin; false when none does.
bool kwin_bus_open();
void kwin_bus_close();

// Runs the script for `request` (see kwin_script.h; the answer's address is
// added here) and gives its answer; false when KWin did not answer in time.
bool kwin_bus_request(nlohmann::json request, std::string* answer);

// KWin's own maximize state of the window `uuid` (its internalId), from its
// window information: 1 maximized in both directions, 0 not, -1 unknown.
int kwin_bus_maximized(const std::string& uuid);

}  // namespace taskherd::kwin
