// regautomatch: the automaton run over the subject, one step per byte.
#include "urgx/regauto.h"

#include <array>
#include <cstdint>
#include <cstring>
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

// Adding the entered positions of a run of optional positions to the run
// carries from the lowest of them to the run's successor: all of them are
// entered. carry comes in from the word below and goes out to the one above.
inline std::uint64_t passThrough(std::uint64_t entered, std::uint64_t passes, unsigned char* carry)
{
    std::uint64_t x = entered & passes;
    std::uint64_t sum = 0;
    bool over = __builtin_add_overflow(passes, x, &sum);
    over = __builtin_add_overflow(sum, std::uint64_t{*carry}, &sum) || over;
    *carry = over ? 1 : 0;
    return entered | (sum ^ passes) | x;
}

// The elements entered behind the consumed positions; true when one of
// them ends the pattern.
bool step(const regauto* a, const std::uint64_t* consumed, std::uint64_t* entered)
{
    std::uint64_t shifted = 0;
    unsigned char carry = 0;
    std::uint32_t fired = 0;
    const std::size_t words = a->words;
    for (std::size_t w = 0; w < words; w++) {
        const regautoword& row = a->rows[w];
        std::uint64_t d = consumed[w];
        std::uint64_t n = (((d << 1) | shifted) & row.chained) | (d & row.loops);
        shifted = d >> 63;
        n = passThrough(n, row.passes, &carry);
        // Each event once, however many of its gates were entered.
        std::uint64_t gates = n & row.gates;
        if (gates != 0 && row.sole != 0) {
            fired |= row.sole;
            gates = 0;
        }
        while (gates != 0) {
            int id = a->eventof[w * 64 + static_cast<std::size_t>(__builtin_ctzll(gates))];
            fired |= std::uint32_t{1} << id;
            gates &= ~a->eventgates[static_cast<std::size_t>(id) * words + w];
        }
        entered[w] = n | row.mid;
    }
    bool accepts = false;
    for (std::size_t id = 0; fired >> id != 0; id++) {
        if ((fired >> id & 1) != 0) {
            fired &= ~a->covers[id];
            const regautoevent& event = a->events[id];
            for (std::size_t w = event.lo; w < event.hi; w++) {
                entered[w] |= event.closure[w];
            }
            accepts = accepts || event.accepts;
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

// The next byte from s on where a match can begin, or the subject's end.
const unsigned char* nextStart(const regauto* a, const unsigned char* s)
{
    if (a->firstcount == 0) {
        return s + std::strlen(reinterpret_cast<const char*>(s));
    }
    if (a->firstcount == 1) {
        const void* found = std::strchr(reinterpret_cast<const char*>(s), a->firstbyte);
        return found != nullptr ? static_cast<const unsigned char*>(found) : s + std::strlen(reinterpret_cast<const char*>(s));
    }
    while (a->starts[*s] == 0) {
        s++;
    }
    return s;
}

// A pattern of one word keeps its rows in registers.
int matchOneWord(const regauto* a, const unsigned char* s, std::uint64_t d)
{
    const regautoword row = a->rows[0];
    const std::uint64_t* bytes = a->bytes.data();
    const std::uint64_t endaccept = a->endaccept[0];
    for (s++;; s++) {
        if (d == 0) {
            s = nextStart(a, s);
            if (*s == '\0') {
                return a->midendaccepts ? 1 : 0;
            }
            d = row.mid & bytes[*s];
            continue;
        }
        std::uint64_t n = ((d << 1) & row.chained) | (d & row.loops);
        unsigned char carry = 0;
        n = passThrough(n, row.passes, &carry);
        if (std::uint64_t gates = n & row.gates; gates != 0) {
            do {
                auto e = static_cast<std::size_t>(__builtin_ctzll(gates));
                n |= a->gateclosure[e];
                gates &= ~a->gatedone[e];
            } while (gates != 0);
            if ((n & a->rootends) != 0) {
                return 1;
            }
        }
        n |= row.mid;
        if (*s == '\0') {
            return (n & endaccept) != 0 ? 1 : 0;
        }
        d = n & bytes[*s];
    }
}

} // namespace

int regautomatch(const regauto* a, const char* subject)
{
    if (!a->mustlit.empty() && std::strstr(subject, a->mustlit.c_str()) == nullptr) {
        return 0;
    }
    const auto* s = reinterpret_cast<const unsigned char*>(subject);
    if (a->start.accepts) {
        return 1;
    }
    if (*s == '\0') {
        return a->emptymatches ? 1 : 0;
    }
    if (a->words == 1) {
        return matchOneWord(a, s, a->start.closure[0] & a->bytes[*s]);
    }
    Rows rows(a->words);
    bool live = consume(a, a->start.closure.data(), *s, rows.consumed);
    for (s++;; s++) {
        if (!live) {
            // Nothing is under way: only a new match can begin here.
            s = nextStart(a, s);
            if (*s == '\0') {
                return a->midendaccepts ? 1 : 0;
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
