// The closures of the automaton's elements: what is entered without
// consuming, and what reaches the pattern's end at the subject's end.
#include "urgx/regautoparts.h"

#include <algorithm>

namespace {

// The elements and the groups' closing points as one graph: node i below
// the element count is element i, node count + g is the close of group g
// (for group 0, the end of the pattern).
struct Graph {
    const regautoparts& b;
    std::size_t count;

    bool chainedAfter(std::size_t e) const
    {
        return e + 1 < count && b.elements[e + 1].chained;
    }

    template <class Visit>
    void successors(std::size_t node, bool bolok, bool eolok, Visit visit) const
    {
        if (node >= count) {
            const regautogroup& g = b.groups[node - count];
            if (node > count) {
                visit(g.ends.back() + 1);
                if (g.loops) {
                    visit(g.open);
                }
            }
            return;
        }
        const regautoelement& e = b.elements[node];
        switch (e.kind) {
        case regautokind::position:
            if (e.optional && chainedAfter(node)) {
                visit(node + 1);
            }
            return;
        case regautokind::bol:
        case regautokind::eol:
            if ((e.kind == regautokind::bol ? bolok : eolok) && chainedAfter(node)) {
                visit(node + 1);
            }
            return;
        case regautokind::open: {
            const regautogroup& g = b.groups[e.group];
            visit(node + 1);
            for (std::size_t i = 0; i + 1 < g.ends.size(); i++) {
                visit(g.ends[i] + 1);
            }
            if (g.optional) {
                visit(count + e.group);
            }
            return;
        }
        case regautokind::end:
            visit(count + e.group);
            return;
        }
    }

    // Everything entered from the seeds without consuming.
    regautoevent closure(std::initializer_list<std::size_t> seeds, bool bolok, bool eolok, std::size_t words) const
    {
        std::vector<bool> seen(count + b.groups.size());
        // Every node seen, in the order seen; those from done on are still to visit.
        std::vector<std::size_t> reached;
        for (std::size_t s : seeds) {
            seen[s] = true;
            reached.push_back(s);
        }
        for (std::size_t done = 0; done < reached.size(); done++) {
            successors(reached[done], bolok, eolok, [&](std::size_t next) {
                if (!seen[next]) {
                    seen[next] = true;
                    reached.push_back(next);
                }
            });
        }
        regautoevent event{std::vector<std::uint64_t>(words), words, 0, seen[count]};
        for (std::size_t e : reached) {
            if (e < count) {
                event.closure[e / 64] |= std::uint64_t{1} << (e % 64);
                event.lo = std::min(event.lo, e / 64);
                event.hi = std::max(event.hi, e / 64 + 1);
            }
        }
        if (event.hi == 0) {
            event.lo = 0;
        }
        return event;
    }

    // The elements from which, at the subject's end, the pattern's end is
    // reached. Every other edge leads forward, and the only way out of a
    // group is from its close to what follows its last alternative (its
    // loop comes back to that close): one pass from the last element on,
    // settling each close as it reaches the group's last end bit, does it.
    std::vector<bool> endAccepting() const
    {
        std::vector<bool> accepts(count + b.groups.size());
        accepts[count] = true;
        for (std::size_t node = count; node-- > 0;) {
            const regautoelement& e = b.elements[node];
            if (e.kind == regautokind::end && e.group != 0 && b.groups[e.group].ends.back() == node) {
                accepts[count + e.group] = accepts[node + 1];
            }
            bool reaches = false;
            successors(node, false, true, [&](std::size_t next) { reaches = reaches || accepts[next]; });
            accepts[node] = reaches;
        }
        return accepts;
    }
};

}  // namespace

bool regautochainedafter(const regautoparts& parts, std::size_t e)
{
    return Graph{parts, parts.elements.size()}.chainedAfter(e);
}

regautoevent regautoclosure(const regautoparts& parts, std::initializer_list<std::size_t> seeds, bool bolok, bool eolok,
                            std::size_t words)
{
    return Graph{parts, parts.elements.size()}.closure(seeds, bolok, eolok, words);
}

std::vector<bool> regautoendaccepting(const regautoparts& parts)
{
    return Graph{parts, parts.elements.size()}.endAccepting();
}
