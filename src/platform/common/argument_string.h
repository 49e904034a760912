// The argument string of a command line (pib_pchcmd) and its split back into
// arguments, so that a started copy receives every argument unchanged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Joins argv[1..] with one blank; an argument that is empty or holds a blank,
// tab or double quote is written in double quotes, each inner quote as \"
// and every run of backslashes before a quote (inner or closing) doubled.
std::string join_arguments(int argc, char** argv);

// Splits an argument string built by join_arguments back into its arguments.
std::vector<std::string> split_arguments(std::string_view text);
