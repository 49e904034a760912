// The windows this tool hid: each carries our mark, and the root keeps an
// index of them so that the switch list finds them again once withdrawn.
#pragma once

#include <vector>

#include "platform/host/desktop/x11/x11_connection.h"

namespace taskherd::x11 {

void mark_hidden(Window w);
void unmark_hidden(Window w);
// Asks for the root's index of marked windows.
PropertyAsk ask_hidden_index();
// The windows of the asked index that still carry the mark.
std::vector<Window> take_hidden_windows(const PropertyAsk& index);

}  // namespace taskherd::x11
