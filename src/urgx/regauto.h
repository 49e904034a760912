// The yes-or-no search: the pattern's position automaton, run bit-parallel
// over the subject, reading each byte once.
//
// Every element of the pattern gets a bit, in pattern order: each
// one-character atom (a position), each anchor, and per group (the whole
// pattern being group 0) an open bit before its alternatives and an end bit
// behind each alternative. A step turns the positions that consumed the
// last byte into the elements now entered: by the chain to the next
// element of the same sequence, by the loop of x* and x+, through runs of
// optional positions (one carrying addition), and through the groups by
// closures worked out when the automaton is built. There is no epsilon
// cycle the grammar lets through, and no choice is ever taken back.
#pragma once

#include "urgx/regsets.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A group's open bit, or any of its end bits, entered in a step makes the
// step enter the whole closure (every element reachable without consuming).
struct regautoevent {
    std::vector<std::uint64_t> closure;
    std::size_t lo;  // first word of closure that is not 0
    std::size_t hi;  // one past the last
    bool accepts;    // the closure reaches the end of the pattern
};

// One word of the rows a step reads, side by side.
struct regautoword {
    std::uint64_t chained;  // the element continues its predecessor's sequence
    std::uint64_t loops;    // x* and x+ positions: consuming enters them again
    std::uint64_t passes;   // optional positions whose successor is chained
    std::uint64_t gates;    // open and end bits: entering one fires an event
    std::uint64_t mid;      // entered at every position after the first
    std::uint32_t sole;     // the event of every gate in the word when they share one, else 0
};

// The same for a pattern of many words, where most words have no loop and
// no optional position: those two rows lie apart, at index more.
struct regautohot {
    std::uint64_t chained;
    std::uint64_t gates;
    std::uint64_t mid;
    std::uint32_t sole;
    std::uint32_t more;  // REGAUTONOMORE when both rows are 0
};
constexpr std::uint32_t REGAUTONOMORE = 0xFFFFFFFF;

struct regauto {
    std::size_t words;  // words of a bit row
    std::vector<regautoword> rows;
    std::vector<regautohot> hot;
    std::vector<std::array<std::uint64_t, 2>> more;  // loops and passes
    // Per word, one past the run of words from it on that have no loop, no
    // optional position and no gate (itself when it has one); the chained
    // and mid rows side by side for those runs.
    std::vector<std::uint32_t> plainend;
    std::vector<std::uint64_t> plainchained;
    std::vector<std::uint64_t> plainmid;
    std::array<std::uint8_t, 256> byteclass;  // bytes alike for every set share a class
    std::size_t classes;
    std::vector<std::uint64_t> bytes;      // per class, a row of the positions that consume it
    std::vector<std::uint64_t> endaccept;  // entered at the subject's end, reaches the pattern's end
    std::vector<regautoevent> events;
    std::vector<std::uint64_t> eventgates;  // per event, a row of the gates that fire it
    std::vector<std::uint32_t> covers;      // per event, the events its closure makes redundant
    // Per word, the events with a gate in it: wordevents from
    // wordeventstart[w] up to wordeventstart[w + 1].
    std::vector<std::uint32_t> wordeventstart;
    std::vector<std::uint8_t> wordevents;
    // A pattern of one word: per event its gates and its closure; the
    // pattern's end bits.
    std::vector<std::array<std::uint64_t, 2>> oneword;
    std::uint64_t rootends;
    regautoevent start;  // entered at the first position
    regautoevent mid;    // entered at every later position
    bool emptymatches;   // the empty subject matches
    bool midendaccepts;  // the empty subject's end, reached later, matches
    // Bytes that a match that begins later can begin with: 1 for them and
    // for the NUL, else 0; how many there are.
    std::array<unsigned char, 256> starts;
    int firstcount;
    unsigned char firstbyte;  // the one there is, when there is one
    std::string mustlit;      // a literal every match contains, or empty
};

struct RegautoFree {
    void operator()(regauto* automaton) const;
};
using RegautoPtr = std::unique_ptr<regauto, RegautoFree>;

// Builds the automaton of a pattern that regcomp accepts; null for any
// other pattern, or when memory is short.
regauto* regautobuild(const char* pattern);

// 1 when the pattern occurs in the NUL-terminated subject, else 0.
int regautomatch(const regauto* automaton, const char* subject);
