// The pattern as the automaton sees it: its elements in pattern order and
// its groups, and the closures over them that a build works out.
#pragma once

#include "urgx/regauto.h"
#include "urgx/regsets.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

enum class regautokind : unsigned char { position, bol, eol, open, end };

// Packed into 32 bits: a pattern at the size limit has some 30,000. A
// program of at most 32,766 bytes has fewer than 11,000 sets and 10 groups.
struct regautoelement {
    regautokind kind : 3;
    bool chained : 1;   // continues the sequence of the element in front of it
    bool optional : 1;  // a position that may be passed without consuming
    bool loops : 1;
    unsigned group : 10;  // open and end bits: their group
    unsigned set : 16;    // positions: the index in sets of the bytes they consume
};

struct regautogroup {
    std::size_t open;
    std::vector<std::size_t> ends;
    bool optional = false;
    bool loops = false;
};

struct regautoparts {
    std::vector<regautoelement> elements;
    std::vector<regautogroup> groups;  // group 0 is the whole pattern
    std::vector<regsetbits> sets;      // the sets of bytes that positions consume
};

// The elements and groups of a pattern that regcomp accepts.
regautoparts regautoparse(const char* pattern);

// Whether the element behind e continues e's sequence.
bool regautochainedafter(const regautoparts& parts, std::size_t e);

// Everything entered from the seeds without consuming, where "^" and "$"
// pass or not as told. A seed is an element or, from the element count on,
// the close of a group (that of group 0 being the end of the pattern).
regautoevent regautoclosure(const regautoparts& parts, std::initializer_list<std::size_t> seeds, bool bolok, bool eolok,
                            std::size_t words);

// The elements from which, at the subject's end, the pattern's end is reached.
std::vector<bool> regautoendaccepting(const regautoparts& parts);
