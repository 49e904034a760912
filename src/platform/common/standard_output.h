// Whether everything written to standard output reached it: a full disk, a
// closed pipe or a device error is seen once, at the end, as the shell tools do.
#pragma once

#include <string>

// Turns a closed pipe into the write error EPIPE instead of an end by SIGPIPE,
// so that the system file is still written. A handler, not SIG_IGN: started
// programs get the default back when they exec. A closed standard
// descriptor is held open on /dev/null for reading, so that no file the tool
// opens takes its place.
void standard_output_watch();
// Remembers the first error of a write to standard output.
void standard_output_failed(int error);
// Flushes the stream; false with the error's text when any write was lost.
bool standard_output_check(std::string* fault);
