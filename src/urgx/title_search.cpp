// The title search: a pattern compiled once and searched for in one title
// after another.
#include "urgx/title_search.h"

#include "urgx/regexp.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {
struct RegexpFree {
    void operator()(regexp* prog) const { std::free(prog); }
};

// The latest pattern that compiled and its record. The program depends on
// the pattern alone, so a pass over the window list compiles once, not once
// per title; the record goes with the thread at the end of the command.
struct CompiledPattern {
    std::string text;
    std::unique_ptr<regexp, RegexpFree> prog;
};
thread_local CompiledPattern latest;

// The record for pattern, compiled now unless it is the latest one; null
// when the pattern does not compile.
regexp* compiled(const char* pattern)
{
    if (latest.prog != nullptr && latest.text == pattern) {
        return latest.prog.get();
    }
    std::unique_ptr<regexp, RegexpFree> prog(regcomp(pattern));
    if (prog == nullptr) {
        return nullptr;
    }
    latest.text = pattern;
    latest.prog = std::move(prog);
    return latest.prog.get();
}
}

APIRET regex_search(const char* pattern, const char* subject)
{
    if (pattern == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    regexp* prog = compiled(pattern);
    if (prog == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    if (subject == nullptr) {
        return NO_ERROR;
    }
    return regexec(prog, subject) == 1 ? NO_ERROR : ERROR_FILE_NOT_FOUND;
}

bool regex_validate(const char* pattern)
{
    return regex_search(pattern, nullptr) == NO_ERROR;
}
