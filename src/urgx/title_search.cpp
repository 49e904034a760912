// The title search: a pattern compiled once and searched for in one title
// after another.
#include "urgx/title_search.h"

#include <string>

namespace {
// The latest pattern that compiled and its automaton. The automaton depends
// on the pattern alone, so a pass over the window list builds it once, not
// once per title; it goes with the thread at the end of the command.
struct CompiledPattern {
    std::string text;
    RegautoPtr automaton;
};
thread_local CompiledPattern latest;

// The automaton for pattern, built now unless it is the latest one; null
// when the pattern does not compile.
const regauto* compiled(const char* pattern)
{
    if (latest.automaton != nullptr && latest.text == pattern) {
        return latest.automaton.get();
    }
    RegautoPtr automaton(regautobuild(pattern));
    if (automaton == nullptr) {
        return nullptr;
    }
    latest.text = pattern;
    latest.automaton = std::move(automaton);
    return latest.automaton.get();
}
}  // namespace

APIRET regex_search(const char* pattern, const char* subject)
{
    if (pattern == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    const regauto* automaton = compiled(pattern);
    if (automaton == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    if (subject == nullptr) {
        return NO_ERROR;
    }
    return regex_search_compiled(automaton, subject);
}

bool regex_validate(const char* pattern)
{
    return regex_search(pattern, nullptr) == NO_ERROR;
}

RegautoPtr regex_compile_title(const char* pattern)
{
    return RegautoPtr(pattern != nullptr ? regautobuild(pattern) : nullptr);
}

APIRET regex_search_compiled(const regauto* pattern, const char* subject)
{
    return regautomatch(pattern, subject) == 1 ? NO_ERROR : ERROR_FILE_NOT_FOUND;
}
