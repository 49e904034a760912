// Test helpers: a compiled record that frees itself, and match positions as offsets.
#pragma once

#include "urgx/regexp.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <ostream>

struct RegexpFree {
    void operator()(regexp* prog) const
    {
        std::free(prog);
    }
};
using RegexpPtr = std::unique_ptr<regexp, RegexpFree>;

// Offsets into the subject; -1, -1 for an entry that is null.
struct Span {
    int beg;
    int end;
    bool operator==(const Span&) const = default;
};
using Spans = std::array<Span, REGNSUB>;

inline std::ostream& operator<<(std::ostream& out, const Span& span)
{
    return out << "(" << span.beg << "," << span.end << ")";
}

inline Spans regspans(const regexp* prog, const char* subject)
{
    Spans spans;
    for (int i = 0; i < REGNSUB; i++) {
        const char* beg = prog->subbeg[i];
        const char* end = prog->subend[i];
        spans[i] = {beg != nullptr ? static_cast<int>(beg - subject) : -1,
                    end != nullptr ? static_cast<int>(end - subject) : -1};
    }
    return spans;
}
