// regautobuild: the bit rows of a pattern's elements and the events of
// its groups, worked out once per pattern.
#include "urgx/regauto.h"
#include "urgx/regautoparts.h"
#include "urgx/regexp.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <new>
#include <unordered_set>

namespace {

// Sets element e's bit in the row that begins at word from.
void setBit(std::vector<std::uint64_t>& rows, std::size_t from, std::size_t e)
{
    rows[from + e / 64] |= std::uint64_t{1} << (e % 64);
}

struct SetHash {
    std::size_t operator()(const std::array<std::uint64_t, 4>& bits) const
    {
        return std::hash<std::uint64_t>()(bits[0] ^ bits[1] * 3 ^ bits[2] * 5 ^ bits[3] * 7);
    }
};

// Bytes that every set of the pattern holds alike share a class and one
// row: a pattern of many words has few classes. A pattern of one word keeps
// a row per byte, which saves a step the look-up of the class.
void fillClasses(regauto* a, const regautoparts& b)
{
    for (std::size_t c = 0; c < 256; c++) {
        a->byteclass[c] = static_cast<std::uint8_t>(a->words == 1 ? c : 0);
    }
    a->classes = 256;
    if (a->words == 1) {
        return;
    }
    std::unordered_set<std::array<std::uint64_t, 4>, SetHash> sets;
    for (const regsetbits& set : b.sets) {
        sets.insert({set.bits[0], set.bits[1], set.bits[2], set.bits[3]});
    }
    std::size_t classes = 1;
    for (const auto& set : sets) {
        // Splits each class into its members of the set and the others.
        std::array<int, 2 * 256> split;
        split.fill(-1);
        std::size_t next = 0;
        for (std::size_t c = 0; c < 256; c++) {
            std::size_t key = 2 * a->byteclass[c] + (set[c / 64] >> (c % 64) & 1);
            if (split[key] < 0) {
                split[key] = static_cast<int>(next++);
            }
            a->byteclass[c] = static_cast<std::uint8_t>(split[key]);
        }
        classes = next;
    }
    a->classes = classes;
}

// Per set, the classes of its members: every member of a class is in the
// set or none is. Listed from start[s] up to start[s + 1]. A pattern of one
// word, whose classes are the bytes, lists none and reads the set itself.
struct SetClasses {
    std::vector<std::uint32_t> start;
    std::vector<std::uint8_t> classes;
};

SetClasses classesOfSets(const regauto* a, const regautoparts& b)
{
    SetClasses found;
    found.start.assign(1, 0);
    if (a->words == 1) {
        return found;
    }
    for (const regsetbits& set : b.sets) {
        std::array<bool, 256> in{};
        for (std::size_t w = 0; w < 4; w++) {
            for (std::uint64_t members = set.bits[w]; members != 0; members &= members - 1) {
                std::uint8_t c = a->byteclass[w * 64 + static_cast<std::size_t>(__builtin_ctzll(members))];
                if (!in[c]) {
                    in[c] = true;
                    found.classes.push_back(c);
                }
            }
        }
        found.start.push_back(static_cast<std::uint32_t>(found.classes.size()));
    }
    return found;
}

// The rows of the elements: chains, loops, optional runs and the bytes
// each position consumes.
void fillRows(regauto* a, const regautoparts& b)
{
    std::size_t count = b.elements.size();
    std::size_t words = a->words;
    a->rows.assign(words, {});
    fillClasses(a, b);
    SetClasses setclasses = classesOfSets(a, b);
    a->bytes.assign(a->classes * words, 0);
    // A literal run consumes bytes of one class: its bits are gathered
    // first and written once.
    std::size_t runclass = 256;
    std::size_t runword = 0;
    std::uint64_t run = 0;
    auto flush = [&]() {
        if (runclass < 256) {
            a->bytes[runclass * words + runword] |= run;
        }
        runclass = 256;
    };
    for (std::size_t e = 0; e < count; e++) {
        const regautoelement& el = b.elements[e];
        regautoword& row = a->rows[e / 64];
        std::uint64_t bit = std::uint64_t{1} << (e % 64);
        if (el.chained) {
            row.chained |= bit;
        }
        if (el.kind == regautokind::position) {
            if (el.loops) {
                row.loops |= bit;
            }
            if (el.optional && regautochainedafter(b, e)) {
                row.passes |= bit;
            }
            if (words == 1) {
                for (std::size_t w = 0; w < 4; w++) {
                    for (std::uint64_t members = b.sets[el.set].bits[w]; members != 0; members &= members - 1) {
                        a->bytes[w * 64 + static_cast<std::size_t>(__builtin_ctzll(members))] |= bit;
                    }
                }
                continue;
            }
            std::uint32_t from = setclasses.start[el.set];
            std::uint32_t to = setclasses.start[el.set + 1];
            if (to == from + 1 && setclasses.classes[from] == runclass && e / 64 == runword) {
                run |= bit;
                continue;
            }
            flush();
            if (to == from + 1) {
                runclass = setclasses.classes[from];
                runword = e / 64;
                run = bit;
                continue;
            }
            for (std::uint32_t k = from; k < to; k++) {
                a->bytes[setclasses.classes[k] * words + e / 64] |= bit;
            }
        }
    }
    flush();
}

// Whether every element of the event's closure is in that of every step.
bool withinMid(const regauto* a, const regautoevent& event)
{
    for (std::size_t w = 0; w < a->words; w++) {
        if ((event.closure[w] & ~a->mid.closure[w]) != 0) {
            return false;
        }
    }
    return true;
}

// Events: per group, one for its open bit and one for its end bits; which
// events a closure makes redundant, and where each word finds its events.
void fillEvents(regauto* a, const regautoparts& b)
{
    std::size_t count = b.elements.size();
    std::size_t words = a->words;
    a->eventgates.assign(2 * b.groups.size() * words, 0);
    for (std::size_t g = 0; g < b.groups.size(); g++) {
        const regautogroup& group = b.groups[g];
        auto open = static_cast<std::int16_t>(a->events.size());
        a->events.push_back(regautoclosure(b, {group.open}, false, false, words));
        auto close = static_cast<std::int16_t>(a->events.size());
        a->events.push_back(regautoclosure(b, {count + g}, false, false, words));
        a->rows[group.open / 64].gates |= std::uint64_t{1} << (group.open % 64);
        setBit(a->eventgates, static_cast<std::size_t>(open) * words, group.open);
        for (std::size_t end : group.ends) {
            a->rows[end / 64].gates |= std::uint64_t{1} << (end % 64);
            setBit(a->eventgates, static_cast<std::size_t>(close) * words, end);
        }
    }
    // An event whose gates another closure holds adds nothing behind it.
    a->covers.assign(a->events.size(), 0);
    for (std::size_t id = 0; id < a->events.size(); id++) {
        for (std::size_t other = 0; other < a->events.size(); other++) {
            for (std::size_t w = 0; other != id && w < words; w++) {
                if ((a->events[id].closure[w] & a->eventgates[other * words + w]) != 0) {
                    a->covers[id] |= std::uint32_t{1} << other;
                    break;
                }
            }
        }
    }
    // Every step enters the closure of the first element, group 0's open
    // bit, anew: a gate in it fires an event that adds nothing behind it.
    a->mid = a->events[0];
    for (std::size_t w = 0; w < words; w++) {
        a->rows[w].gates &= ~a->mid.closure[w];
        for (std::size_t id = 0; id < a->events.size(); id++) {
            a->eventgates[id * words + w] &= ~a->mid.closure[w];
        }
    }
    // So does an event whose closure every step enters anyway, such as the
    // loop back into a starred group at the front of the pattern.
    for (std::size_t id = 0; id < a->events.size(); id++) {
        if (!a->events[id].accepts && withinMid(a, a->events[id])) {
            for (std::size_t w = 0; w < words; w++) {
                a->rows[w].gates &= ~a->eventgates[id * words + w];
                a->eventgates[id * words + w] = 0;
            }
        }
    }
    for (std::size_t w = 0; w < words; w++) {
        for (std::size_t id = 0; id < a->events.size(); id++) {
            if (a->eventgates[id * words + w] == a->rows[w].gates && a->rows[w].gates != 0) {
                a->rows[w].sole = std::uint32_t{1} << id;
            }
        }
    }
    a->wordeventstart.assign(1, 0);
    a->wordevents.clear();
    for (std::size_t w = 0; w < words; w++) {
        for (std::size_t id = 0; id < a->events.size(); id++) {
            if (a->eventgates[id * words + w] != 0) {
                a->wordevents.push_back(static_cast<std::uint8_t>(id));
            }
        }
        a->wordeventstart.push_back(static_cast<std::uint32_t>(a->wordevents.size()));
    }
    a->oneword.clear();
    a->rootends = 0;
    for (std::size_t id = 0; words == 1 && id < a->events.size(); id++) {
        if (a->eventgates[id] != 0) {
            a->oneword.push_back({a->eventgates[id], a->events[id].closure[0]});
        }
    }
    for (std::size_t end : b.groups[0].ends) {
        a->rootends |= words == 1 ? std::uint64_t{1} << end : 0;
    }
}

// Where matches begin and end: the closures of the first element, the
// elements that accept at the subject's end, and the bytes a match that
// begins later can begin with.
void fillEnds(regauto* a, const regautoparts& b)
{
    std::size_t count = b.elements.size();
    std::size_t words = a->words;
    a->endaccept.assign(words, 0);
    // Without anchors the first position's closure is every later one's.
    bool anchors = std::any_of(b.elements.begin(), b.elements.end(), [](const regautoelement& el) {
        return el.kind == regautokind::bol || el.kind == regautokind::eol;
    });
    a->start = anchors ? regautoclosure(b, {0}, true, false, words) : a->mid;
    a->emptymatches = anchors ? regautoclosure(b, {0}, true, true, words).accepts : a->mid.accepts;
    std::vector<bool> accepts = regautoendaccepting(b);
    a->midendaccepts = false;
    for (std::size_t e = 0; e < count; e++) {
        if (accepts[e]) {
            setBit(a->endaccept, 0, e);
            a->midendaccepts = a->midendaccepts || (a->mid.closure[e / 64] >> (e % 64) & 1) != 0;
        }
    }
    for (std::size_t w = 0; w < words; w++) {
        regautoword& row = a->rows[w];
        row.mid = a->mid.closure[w];
        std::uint32_t more = REGAUTONOMORE;
        if ((row.loops | row.passes) != 0) {
            more = static_cast<std::uint32_t>(a->more.size());
            a->more.push_back({row.loops, row.passes});
        }
        a->hot.push_back({row.chained, row.gates, row.mid, row.sole, more});
        a->plainchained.push_back(row.chained);
        a->plainmid.push_back(row.mid);
    }
    a->plainend.assign(words, 0);
    for (std::size_t w = words; w-- > 0;) {
        bool plain = a->hot[w].more == REGAUTONOMORE && a->hot[w].gates == 0;
        a->plainend[w] = static_cast<std::uint32_t>(!plain          ? w
                                                    : w + 1 < words ? std::max<std::size_t>(a->plainend[w + 1], w + 1)
                                                                    : w + 1);
    }
    regsetbits first{};
    for (std::size_t w = a->mid.lo; w < a->mid.hi; w++) {
        for (std::uint64_t entered = a->mid.closure[w]; entered != 0; entered &= entered - 1) {
            const regautoelement& el = b.elements[w * 64 + static_cast<std::size_t>(__builtin_ctzll(entered))];
            for (std::size_t k = 0; el.kind == regautokind::position && k < 4; k++) {
                first.bits[k] |= b.sets[el.set].bits[k];
            }
        }
    }
    a->starts = {};
    a->starts[0] = 1;
    a->firstcount = 0;
    a->firstbyte = 0;
    for (int c = 1; c < 256; c++) {
        if (reghasbyte(&first, static_cast<unsigned char>(c))) {
            a->starts[static_cast<std::size_t>(c)] = 1;
            a->firstcount++;
            a->firstbyte = static_cast<unsigned char>(c);
        }
    }
}

}  // namespace

void RegautoFree::operator()(regauto* automaton) const
{
    delete automaton;
}

regauto* regautobuild(const char* pattern)
{
    regexp* prog = regcomp(pattern);
    if (prog == nullptr) {
        return nullptr;
    }
    try {
        regautoparts parts = regautoparse(pattern);
        RegautoPtr a(new regauto);
        a->words = parts.elements.size() / 64 + 1;
        fillRows(a.get(), parts);
        fillEvents(a.get(), parts);
        fillEnds(a.get(), parts);
        if (prog->mustlit != nullptr) {
            a->mustlit = prog->mustlit;
        }
        std::free(prog);
        return a.release();
    } catch (const std::bad_alloc&) {
        std::free(prog);
        return nullptr;
    }
}
