// The title search: compile a pattern, search one title, release the record.
#include "urgx/title_search.h"

#include "urgx/regexp.h"

#include <cstdlib>
#include <memory>

namespace {
struct RegexpFree {
    void operator()(regexp* prog) const { std::free(prog); }
};
}

APIRET regex_search(const char* pattern, const char* subject)
{
    if (pattern == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    std::unique_ptr<regexp, RegexpFree> prog(regcomp(pattern));
    if (prog == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    if (subject == nullptr) {
        return NO_ERROR;
    }
    return regexec(prog.get(), subject) == 1 ? NO_ERROR : ERROR_FILE_NOT_FOUND;
}

bool regex_validate(const char* pattern)
{
    return regex_search(pattern, nullptr) == NO_ERROR;
}
