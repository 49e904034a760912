// Building and splitting the argument string of a command line.
#include "platform/common/argument_string.h"

namespace {

// Turns an argument vector into one string and cuts such a string up again. The splitter tells by
// an argument's first character whether it ends at a closing quote or at the next blank, and it
// skips runs of blanks, so an empty argument leaves a trace only as a pair of quotes.
bool needs_quotes(std::string_view arg) {
    return arg.empty() || arg.find_first_of(" \t\"") != std::string_view::npos;
}

void append_argument(std::string& out, std::string_view arg) {
    if (!needs_quotes(arg)) {
        out += arg;
        return;
    }
    out += '"';
    for (char c : arg) {
        if (c == '"') out += '\\';
        out += c;
    }
    out += '"';
}

}  // namespace

std::string join_arguments(int argc, char** argv) {
    std::string out;
    // Starts at 1 because argv[0] is the program's name, not an argument.
    for (int i = 1; i < argc; ++i) {
        if (i > 1) out += ' ';
        append_argument(out, argv[i]);
    }
    return out;
}

std::vector<std::string> split_arguments(std::string_view text) {
    std::vector<std::string> args;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        std::string arg;
        if (text[i] == '"') {
            // A quoted argument: \" is an inner quote, anything else is literal.
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                // Steps over the backslash so that only the quote is kept; a backslash before
                // anything else stays.
                if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '"') ++i;
                arg += text[i];
            }
            ++i;
        } else {
            while (i < text.size() && text[i] != ' ') arg += text[i++];
        }
        args.push_back(std::move(arg));
    }
    return args;
}
