// regautobuild: the elements of a pattern that compiled, their bit rows and
// the closures of the groups, worked out once per pattern.
#include "urgx/regauto.h"
#include "urgx/regexp.h"

#include <cstdlib>
#include <new>

namespace {

enum class Kind : unsigned char { position, bol, eol, open, end };

struct Element {
    Kind kind;
    bool chained;   // continues the sequence of the element in front of it
    bool optional;  // a position that may be passed without consuming
    bool loops;
    int group;      // open and end bits: their group
    regsetbits set; // positions: the bytes they consume
};

struct Group {
    std::size_t open;
    std::vector<std::size_t> ends;
    bool optional = false;
    bool loops = false;
};

struct Builder {
    const char* cursor;
    std::vector<Element> elements;
    std::vector<Group> groups;

    std::size_t add(Kind kind, bool chained, int group = 0)
    {
        elements.push_back({kind, chained, false, false, group, {}});
        return elements.size() - 1;
    }

    void alternatives(bool chained)
    {
        int group = static_cast<int>(groups.size());
        groups.push_back({});
        groups[group].open = add(Kind::open, chained, group);
        for (;;) {
            bool simple = sequence();
            groups[group].ends.push_back(add(Kind::end, simple, group));
            if (*cursor != '|') {
                return;
            }
            cursor++;
        }
    }

    // Whether the sequence's last piece is a one-character atom or an anchor.
    bool sequence()
    {
        bool simple = false;
        while (*cursor != '\0' && *cursor != '|' && *cursor != ')') {
            simple = piece(simple);
        }
        return simple;
    }

    bool piece(bool chained)
    {
        char c = *cursor++;
        if (c == '(') {
            std::size_t group = groups.size();
            alternatives(chained);
            cursor++;
            char op = *cursor;
            if (op == '*' || op == '+' || op == '?') {
                groups[group].optional = op != '+';
                groups[group].loops = op != '?';
                cursor++;
            }
            return false;
        }
        std::size_t at = add(c == '^' ? Kind::bol : c == '$' ? Kind::eol : Kind::position, chained);
        if (c == '[') {
            set(&elements[at].set);
        } else if (c == '.') {
            elements[at].set.bits[0] = ~std::uint64_t{1};
            elements[at].set.bits[1] = elements[at].set.bits[2] = elements[at].set.bits[3] = ~std::uint64_t{0};
        } else if (c == '\\') {
            regaddbyte(&elements[at].set, static_cast<unsigned char>(*cursor++));
        } else if (c != '^' && c != '$') {
            regaddbyte(&elements[at].set, static_cast<unsigned char>(c));
        }
        char op = *cursor;
        if (op == '*' || op == '+' || op == '?') {
            // An optional anchor is passed everywhere: a position of no byte.
            elements[at].kind = Kind::position;
            elements[at].optional = op != '+';
            elements[at].loops = op != '?';
            cursor++;
        }
        return true;
    }

    // The members behind "[" (and "^"), up to and past the closing "]".
    void set(regsetbits* members)
    {
        bool negated = *cursor == '^';
        if (negated) {
            cursor++;
        }
        regsetbits in{};
        if (*cursor == ']' || *cursor == '-') {
            regaddbyte(&in, static_cast<unsigned char>(*cursor++));
        }
        while (*cursor != ']') {
            auto c = static_cast<unsigned char>(*cursor++);
            if (c == '-' && *cursor != ']') {
                // The range's lower bound is the character in front of the "-".
                for (int m = static_cast<unsigned char>(cursor[-2]); m <= static_cast<unsigned char>(*cursor); m++) {
                    regaddbyte(&in, static_cast<unsigned char>(m));
                }
                cursor++;
            } else {
                regaddbyte(&in, c);
            }
        }
        cursor++;
        for (int w = 0; w < 4; w++) {
            members->bits[w] = negated ? ~in.bits[w] : in.bits[w];
        }
        members->bits[0] &= ~std::uint64_t{1};
    }
};

// The elements and the groups' closing points as one graph: node i below
// the element count is element i, node count + g is the close of group g
// (for group 0, the end of the pattern).
struct Graph {
    const Builder& b;
    std::size_t count;

    bool chainedAfter(std::size_t e) const { return e + 1 < count && b.elements[e + 1].chained; }

    template <class Visit>
    void successors(std::size_t node, bool bolok, bool eolok, Visit visit) const
    {
        if (node >= count) {
            const Group& g = b.groups[node - count];
            if (node > count) {
                visit(g.ends.back() + 1);
                if (g.loops) {
                    visit(g.open);
                }
            }
            return;
        }
        const Element& e = b.elements[node];
        switch (e.kind) {
        case Kind::position:
            if (e.optional && chainedAfter(node)) {
                visit(node + 1);
            }
            return;
        case Kind::bol:
        case Kind::eol:
            if ((e.kind == Kind::bol ? bolok : eolok) && chainedAfter(node)) {
                visit(node + 1);
            }
            return;
        case Kind::open: {
            const Group& g = b.groups[e.group];
            visit(node + 1);
            for (std::size_t i = 0; i + 1 < g.ends.size(); i++) {
                visit(g.ends[i] + 1);
            }
            if (g.optional) {
                visit(count + e.group);
            }
            return;
        }
        case Kind::end:
            visit(count + e.group);
            return;
        }
    }

    // Everything entered from the seeds without consuming.
    regautoevent closure(std::initializer_list<std::size_t> seeds, bool bolok, bool eolok, std::size_t words) const
    {
        std::vector<bool> seen(count + b.groups.size());
        std::vector<std::size_t> todo;
        for (std::size_t s : seeds) {
            seen[s] = true;
            todo.push_back(s);
        }
        while (!todo.empty()) {
            std::size_t node = todo.back();
            todo.pop_back();
            successors(node, bolok, eolok, [&](std::size_t next) {
                if (!seen[next]) {
                    seen[next] = true;
                    todo.push_back(next);
                }
            });
        }
        regautoevent event{std::vector<std::uint64_t>(words), words, 0, seen[count]};
        for (std::size_t e = 0; e < count; e++) {
            if (seen[e]) {
                event.closure[e / 64] |= std::uint64_t{1} << (e % 64);
                event.lo = std::min(event.lo, e / 64);
                event.hi = e / 64 + 1;
            }
        }
        if (event.hi == 0) {
            event.lo = 0;
        }
        return event;
    }

    // The elements from which, at the subject's end, the pattern's end is
    // reached: a fixpoint, since a group's loop leads backwards.
    std::vector<bool> endAccepting() const
    {
        std::vector<bool> accepts(count + b.groups.size());
        accepts[count] = true;
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t node = accepts.size(); node-- > 0;) {
                if (accepts[node]) {
                    continue;
                }
                bool reaches = false;
                successors(node, false, true, [&](std::size_t next) { reaches = reaches || accepts[next]; });
                if (reaches) {
                    accepts[node] = true;
                    changed = true;
                }
            }
        }
        return accepts;
    }
};

// Sets element e's bit in the row that begins at word from.
void setBit(std::vector<std::uint64_t>& rows, std::size_t from, std::size_t e)
{
    rows[from + e / 64] |= std::uint64_t{1} << (e % 64);
}

void fill(regauto* a, const Builder& b)
{
    std::size_t count = b.elements.size();
    std::size_t words = count / 64 + 1;
    a->words = words;
    a->rows.assign(words, {});
    a->endaccept.assign(words, 0);
    a->bytes.assign(256 * words, 0);
    Graph graph{b, count};
    for (std::size_t e = 0; e < count; e++) {
        const Element& el = b.elements[e];
        regautoword& row = a->rows[e / 64];
        std::uint64_t bit = std::uint64_t{1} << (e % 64);
        if (el.chained) {
            row.chained |= bit;
        }
        if (el.kind == Kind::position) {
            if (el.loops) {
                row.loops |= bit;
            }
            if (el.optional && graph.chainedAfter(e)) {
                row.passes |= bit;
            }
            for (std::size_t w = 0; w < 4; w++) {
                for (std::uint64_t members = el.set.bits[w]; members != 0; members &= members - 1) {
                    auto c = w * 64 + static_cast<std::size_t>(__builtin_ctzll(members));
                    a->bytes[c * words + e / 64] |= bit;
                }
            }
        }
    }
    // Events: per group, one for its open bit and one for its end bits.
    a->eventgates.assign(2 * b.groups.size() * words, 0);
    for (std::size_t g = 0; g < b.groups.size(); g++) {
        const Group& group = b.groups[g];
        auto open = static_cast<std::int16_t>(a->events.size());
        a->events.push_back(graph.closure({group.open}, false, false, words));
        auto close = static_cast<std::int16_t>(a->events.size());
        a->events.push_back(graph.closure({count + g}, false, false, words));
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
    // Every step enters the closure of the first element anew: a gate in it
    // fires an event that adds nothing behind it.
    a->mid = graph.closure({0}, false, false, words);
    for (std::size_t w = 0; w < words; w++) {
        a->rows[w].gates &= ~a->mid.closure[w];
        for (std::size_t id = 0; id < a->events.size(); id++) {
            a->eventgates[id * words + w] &= ~a->mid.closure[w];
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
    a->start = graph.closure({0}, true, false, words);
    a->emptymatches = graph.closure({0}, true, true, words).accepts;
    std::vector<bool> accepts = graph.endAccepting();
    a->midendaccepts = false;
    for (std::size_t e = 0; e < count; e++) {
        if (accepts[e]) {
            setBit(a->endaccept, 0, e);
            a->midendaccepts = a->midendaccepts || (a->mid.closure[e / 64] >> (e % 64) & 1) != 0;
        }
    }
    for (std::size_t w = 0; w < words; w++) {
        a->rows[w].mid = a->mid.closure[w];
    }
    regsetbits first{};
    for (std::size_t e = 0; e < count; e++) {
        if ((a->mid.closure[e / 64] >> (e % 64) & 1) != 0 && b.elements[e].kind == Kind::position) {
            for (std::size_t w = 0; w < 4; w++) {
                first.bits[w] |= b.elements[e].set.bits[w];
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

} // namespace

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
        Builder b{pattern, {}, {}};
        b.alternatives(false);
        RegautoPtr a(new regauto);
        fill(a.get(), b);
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
