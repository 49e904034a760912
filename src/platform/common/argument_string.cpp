// Building and splitting the argument string of a command line.
#include "platform/common/argument_string.h"

#include <algorithm>

namespace {

// One pass over the argument: find_first_of searches the three characters
// anew for each of its bytes, which a pattern of 30 KB feels.
bool needs_quotes(std::string_view arg) {
    auto quoted = [](char c) { return c == ' ' || c == '\t' || c == '"'; };
    return arg.empty() || std::any_of(arg.begin(), arg.end(), quoted);
}

// Inside quotes a run of backslashes is doubled where a quote follows it (an
// inner one or the closing one), so that the quote keeps its meaning.
void append_argument(std::string& out, std::string_view arg) {
    if (!needs_quotes(arg)) {
        out += arg;
        return;
    }
    out += '"';
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
        } else {
            if (c == '"') out.append(backslashes + 1, '\\');
            backslashes = 0;
        }
        out += c;
    }
    out.append(backslashes, '\\');
    out += '"';
}

// The quoted argument that starts after the opening quote at `i`; `i` ends
// past the closing quote.
std::string quoted_argument(std::string_view text, std::size_t& i) {
    std::string arg;
    while (i < text.size()) {
        std::size_t run = text.find_first_not_of('\\', i);
        if (run == std::string_view::npos) run = text.size();
        std::size_t backslashes = run - i;
        i = run;
        if (i == text.size() || text[i] != '"') {
            arg.append(backslashes, '\\');
            if (i < text.size()) arg += text[i++];
            continue;
        }
        arg.append(backslashes / 2, '\\');
        ++i;
        if (backslashes % 2 == 0) break;  // the closing quote
        arg += '"';
    }
    return arg;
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
        if (text[i] == '"') {
            ++i;
            args.push_back(quoted_argument(text, i));
            continue;
        }
        std::size_t end = text.find(' ', i);
        if (end == std::string_view::npos) end = text.size();
        args.emplace_back(text.substr(i, end - i));
        i = end;
    }
    return args;
}
