// regautomatch: the automaton run over the subject, one step per byte.
#include "urgx/regauto.h"

#include <array>
#include <cstdint>
#include <vector>

namespace {

// The rows of one search: the positions that consumed the latest byte and
// the elements entered behind it. Titles fit the words in place.
struct Rows {
    std::array<std::uint64_t, 2 * 16> inplace;
    std::vector<std::uint64_t> heap;
    std::uint64_t* consumed;
    std::uint64_t* entered;

    explicit Rows(std::size_t words)
    {
        std::uint64_t* base = inplace.data();
        if (2 * words > inplace.size()) {
            heap.resize(2 * words);
            base = heap.data();
        }
        consumed = base;
        entered = base + words;
    }
};

void orEvent(std::uint64_t* entered, const regautoevent& event)
{
    for (std::size_t w = event.lo; w < event.hi; w++) {
        entered[w] |= event.closure[w];
    }
}

// The elements entered behind the consumed positions; true when one of
// them ends the pattern.
bool step(const regauto* a, const std::uint64_t* consumed, std::uint64_t* entered)
{
    std::uint64_t shifted = 0;
    unsigned char carry = 0;
    std::uint32_t fired = 0;
    for (std::size_t w = 0; w < a->words; w++) {
        std::uint64_t d = consumed[w];
        std::uint64_t n = (((d << 1) | shifted) & a->chained[w]) | (d & a->loops[w]);
        shifted = d >> 63;
        // Through a run of optional positions: adding the entered ones to
        // the run carries from the lowest of them to the run's successor.
        std::uint64_t p = a->passes[w];
        std::uint64_t x = n & p;
        std::uint64_t sum = 0;
        carry = static_cast<unsigned char>(__builtin_add_overflow(p, x, &sum) | __builtin_add_overflow(sum, carry, &sum));
        n |= (sum ^ p) | x;
        std::uint64_t gates = n & a->gates[w];
        while (gates != 0) {
            auto e = w * 64 + static_cast<std::size_t>(__builtin_ctzll(gates));
            fired |= std::uint32_t{1} << a->eventof[e];
            gates &= gates - 1;
        }
        entered[w] = n | a->mid.closure[w];
    }
    bool accepts = false;
    for (std::size_t id = 0; fired != 0; id++, fired >>= 1) {
        if ((fired & 1) != 0) {
            orEvent(entered, a->events[id]);
            accepts = accepts || a->events[id].accepts;
        }
    }
    return accepts;
}

bool intersects(const std::uint64_t* row, const std::uint64_t* other, std::size_t words)
{
    for (std::size_t w = 0; w < words; w++) {
        if ((row[w] & other[w]) != 0) {
            return true;
        }
    }
    return false;
}

// The positions among entered that consume c; false when there is none.
bool consume(const regauto* a, const std::uint64_t* entered, unsigned char c, std::uint64_t* consumed)
{
    const std::uint64_t* row = &a->bytes[static_cast<std::size_t>(c) * a->words];
    std::uint64_t any = 0;
    for (std::size_t w = 0; w < a->words; w++) {
        consumed[w] = entered[w] & row[w];
        any |= consumed[w];
    }
    return any != 0;
}

} // namespace

int regautomatch(const regauto* a, const char* subject)
{
    const auto* s = reinterpret_cast<const unsigned char*>(subject);
    if (a->start.accepts) {
        return 1;
    }
    if (*s == '\0') {
        return a->emptymatches ? 1 : 0;
    }
    Rows rows(a->words);
    bool live = consume(a, a->start.closure.data(), *s, rows.consumed);
    for (s++;; s++) {
        if (!live) {
            // Nothing is under way: only a new match can begin here.
            while (*s != '\0' && !reghasbyte(&a->firstbytes, *s)) {
                s++;
            }
            if (*s == '\0') {
                return intersects(a->mid.closure.data(), a->endaccept.data(), a->words) ? 1 : 0;
            }
            live = consume(a, a->mid.closure.data(), *s, rows.consumed);
            continue;
        }
        if (step(a, rows.consumed, rows.entered)) {
            return 1;
        }
        if (*s == '\0') {
            return intersects(rows.entered, a->endaccept.data(), a->words) ? 1 : 0;
        }
        live = consume(a, rows.entered, *s, rows.consumed);
    }
}
