// The program driver: runs one command from start to end.
#pragma once

#include "platform/os2.h"

// Runs the command of `argv` and returns its exit code.
APIRET run_command(int argc, char** argv);
