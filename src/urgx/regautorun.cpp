// regautomatch: the automaton run over the subject, one step per byte.
#include "urgx/regauto.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The rows of one search: the elements entered at the current position
// and at the next one. Titles fit the words in place.
struct Rows {
    std::array<std::uint64_t, 2 * 16> inplace;
    std::vector<std::uint64_t> heap;
    std::uint64_t* entered;
    std::uint64_t* next;

    explicit Rows(std::size_t words)
    {
        std::uint64_t* base = inplace.data();
        if (2 * words > inplace.size()) {
            heap.resize(2 * words);
            base = heap.data();
        }
        entered = base;
        next = base + words;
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

// The events fired by the latest step, whose closures belong to the
// elements entered but are not yet in the row: each is read where needed.
struct Pending {
    std::array<const std::uint64_t*, 32> closures;
    std::size_t count = 0;

    std::uint64_t at(std::size_t w) const
    {
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < count; i++) {
            bits |= closures[i][w];
        }
        return bits;
    }
};

// One step: consumes c at the entered elements (with the pending closures)
// and fills next with the elements entered behind it; the events it fires
// become the pending ones. Returns 1 when the pattern's end was reached,
// 0 when nothing is under way any more, -1 otherwise.
// pending->at(w) for a count known in advance (-1: any count).
template <int Count>
inline std::uint64_t pendingAt(const Pending& pending, std::size_t w)
{
    if constexpr (Count == 0) {
        return 0;
    } else if constexpr (Count == 1) {
        return pending.closures[0][w];
    } else if constexpr (Count == 2) {
        return pending.closures[0][w] | pending.closures[1][w];
    } else {
        return pending.at(w);
    }
}

template <int Count>
int stepWith(const regauto* a, const std::uint64_t* entered, Pending* pending, unsigned char c, std::uint64_t* next);

// The words from up to to, which have no loop, no optional position and no
// gate: each takes the chain of its own consumed positions and of the top
// one of the word below, read again rather than carried, so that the words
// do not wait on one another. Returns the top bit of the last word's.
template <int Count>
std::uint64_t plainWords(const regauto* a, const std::uint64_t* __restrict entered, const Pending& pending,
                         const std::uint64_t* __restrict bytes, std::size_t from, std::size_t to, std::uint64_t shifted,
                         std::uint64_t* __restrict next, std::uint64_t* any)
{
    const std::uint64_t* __restrict chained = a->plainchained.data();
    const std::uint64_t* __restrict mid = a->plainmid.data();
    std::uint64_t d = (entered[from] | pendingAt<Count>(pending, from)) & bytes[from];
    std::uint64_t seen = d;
    next[from] = (((d << 1) | shifted) & chained[from]) | mid[from];
    for (std::size_t w = from + 1; w < to; w++) {
        std::uint64_t below = (entered[w - 1] | pendingAt<Count>(pending, w - 1)) & bytes[w - 1];
        d = (entered[w] | pendingAt<Count>(pending, w)) & bytes[w];
        seen |= d;
        next[w] = (((d << 1) | (below >> 63)) & chained[w]) | mid[w];
    }
    *any |= seen;
    return ((entered[to - 1] | pendingAt<Count>(pending, to - 1)) & bytes[to - 1]) >> 63;
}

int step(const regauto* a, const std::uint64_t* entered, Pending* pending, unsigned char c, std::uint64_t* next)
{
    switch (pending->count) {
    case 0:
        return stepWith<0>(a, entered, pending, c, next);
    case 1:
        return stepWith<1>(a, entered, pending, c, next);
    case 2:
        return stepWith<2>(a, entered, pending, c, next);
    default:
        return stepWith<-1>(a, entered, pending, c, next);
    }
}

template <int Count>
int stepWith(const regauto* a, const std::uint64_t* entered, Pending* pending, unsigned char c, std::uint64_t* next)
{
    const std::size_t words = a->words;
    const std::uint64_t* bytes = &a->bytes[static_cast<std::size_t>(a->byteclass[c]) * words];
    std::uint64_t shifted = 0;
    std::uint64_t any = 0;
    unsigned char carry = 0;
    std::uint32_t fired = 0;
    for (std::size_t w = 0; w < words; w++) {
        if (carry == 0 && a->plainend[w] > w + 1) {
            shifted = plainWords<Count>(a, entered, *pending, bytes, w, a->plainend[w], shifted, next, &any);
            w = a->plainend[w] - 1;
            continue;
        }
        const regautohot& row = a->hot[w];
        std::uint64_t d = (entered[w] | pendingAt<Count>(*pending, w)) & bytes[w];
        any |= d;
        std::uint64_t n = ((d << 1) | shifted) & row.chained;
        shifted = d >> 63;
        if (row.more != REGAUTONOMORE) {
            const auto& [loops, passes] = a->more[row.more];
            n = passThrough(n | (d & loops), passes, &carry);
        } else if (carry != 0) {
            n = passThrough(n, 0, &carry);
        }
        // Each event once, however many of its gates were entered.
        std::uint64_t gates = n & row.gates;
        if (gates != 0 && row.sole != 0) {
            fired |= row.sole;
            gates = 0;
        }
        if (gates != 0) {
            for (std::uint32_t k = a->wordeventstart[w]; k < a->wordeventstart[w + 1]; k++) {
                std::size_t id = a->wordevents[k];
                if ((gates & a->eventgates[id * words + w]) != 0) {
                    fired |= std::uint32_t{1} << id;
                }
            }
        }
        next[w] = n | row.mid;
    }
    pending->count = 0;
    for (std::uint32_t left = fired; left != 0;) {
        auto id = static_cast<std::size_t>(__builtin_ctz(left));
        left &= left - 1;
        if ((fired >> id & 1) != 0) {
            fired &= ~a->covers[id];
            left &= ~a->covers[id];
            const regautoevent& event = a->events[id];
            if (event.accepts) {
                return 1;
            }
            pending->closures[pending->count++] = event.closure.data();
        }
    }
    return any == 0 ? 0 : -1;
}

// Whether the elements entered at the subject's end reach the pattern's end.
bool endAccepts(const regauto* a, const std::uint64_t* entered, const Pending& pending)
{
    for (std::size_t w = 0; w < a->words; w++) {
        if (((entered[w] | pending.at(w)) & a->endaccept[w]) != 0) {
            return true;
        }
    }
    return false;
}

// The next byte from s on where a match can begin, or the subject's end.
const unsigned char* nextStart(const regauto* a, const unsigned char* s)
{
    if (a->firstcount == 0) {
        return s + std::strlen(reinterpret_cast<const char*>(s));
    }
    if (a->firstcount == 1) {
        const void* found = std::strchr(reinterpret_cast<const char*>(s), a->firstbyte);
        return found != nullptr ? static_cast<const unsigned char*>(found)
                                : s + std::strlen(reinterpret_cast<const char*>(s));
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
            std::uint64_t closures = 0;
            for (const auto& [eventgates, closure] : a->oneword) {
                closures |= (gates & eventgates) != 0 ? closure : 0;
            }
            n |= closures;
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

}  // namespace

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
    Pending pending;
    const std::uint64_t* entered = a->start.closure.data();
    for (;; s++) {
        int state = step(a, entered, &pending, *s, rows.next);
        if (state == 1) {
            return 1;
        }
        std::swap(rows.entered, rows.next);
        entered = rows.entered;
        if (state == 0) {
            // Nothing is under way: only a new match can begin.
            s = nextStart(a, s + 1);
            if (*s == '\0') {
                return a->midendaccepts ? 1 : 0;
            }
            entered = a->mid.closure.data();
            pending.count = 0;
            s--;
            continue;
        }
        if (s[1] == '\0') {
            return endAccepts(a, entered, pending) ? 1 : 0;
        }
    }
}
