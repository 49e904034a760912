// The windows this tool hid: each carries our mark, and the root keeps an
// index of them so that the switch list finds them again once withdrawn.
#pragma once

#include <vector>

#include "platform/host/x11/x11_connection.h"

void mark_hidden(Window w);
void unmark_hidden(Window w);
// The marked windows of the index that still carry the mark.
std::vector<Window> hidden_windows();
