// Help screens, the List heading and rows, and the session-type names.
#pragma once

#include "main/command_line.h"

// The name that the help screens give the tool.
constexpr const char* kProgramName = "TASKHERD";

// 1: the actions, 2: the program identifiers. Returns 0.
APIRET show_help(int screen);

// --help: both screens, then the keywords that Linux desktops add. Returns 0.
APIRET show_full_help();

// Prints "taskherd VERSION" on a line of its own. Returns 0.
APIRET show_version();

void print_list_header(const CommandOptions& options);
void print_list_row(const CommandOptions& options, const SWENTRY& entry);

// The name of a session type (the low 8 bits of bProgType), or "???".
const char* session_type_name(ULONG type);
