// The /Exename value as a path to compare: "./prog", "../bin/prog" and
// "//tmp/x" name the files they mean.
#pragma once

#include <string>

// `name` (upper-cased) with repeated "/" and the "." and ".." parts taken out;
// a name that begins with "./" or "../" is taken from the current directory.
// A name without "/" is returned as it is.
std::string normal_exe_name(const char* name);
