// regautoparse: a pattern that compiled, read once more for its elements.
#include "urgx/regautoparts.h"

#include <array>
#include <cstring>
#include <string_view>
#include <unordered_set>

namespace {

constexpr unsigned NOSET = 0xFFFFFFFF;

struct Builder {
    const char* cursor;
    regautoparts parts;
    // A literal byte and "." find their set again; a bracket set is kept
    // anew unless it is written as the one before it.
    std::array<unsigned, 256> single;
    unsigned any = NOSET;
    unsigned bracket = NOSET;

    explicit Builder(const char* pattern) : cursor(pattern)
    {
        single.fill(NOSET);
    }

    std::size_t add(regautokind kind, bool chained, int group = 0)
    {
        regautoelement element{};
        element.kind = kind;
        element.chained = chained;
        element.group = static_cast<unsigned>(group) & 0x3FF;
        parts.elements.push_back(element);
        return parts.elements.size() - 1;
    }

    unsigned keep(const regsetbits& members)
    {
        parts.sets.push_back(members);
        return static_cast<unsigned>(parts.sets.size() - 1);
    }

    static bool same(const regsetbits& one, const regsetbits& other)
    {
        return std::memcmp(one.bits, other.bits, sizeof one.bits) == 0;
    }

    unsigned byteSet(unsigned char c)
    {
        if (single[c] == NOSET) {
            regsetbits members{};
            regaddbyte(&members, c);
            single[c] = keep(members);
        }
        return single[c];
    }

    void alternatives(bool chained)
    {
        int group = static_cast<int>(parts.groups.size());
        parts.groups.push_back({});
        parts.groups[group].open = add(regautokind::open, chained, group);
        // An alternative written the same as an earlier one of the group
        // matches nothing more: it is dropped, with its elements and groups.
        std::unordered_set<std::string_view> seen;
        for (;;) {
            const char* from = cursor;
            std::size_t elements = parts.elements.size();
            std::size_t groups = parts.groups.size();
            bool simple = sequence();
            if (!seen.insert(std::string_view(from, static_cast<std::size_t>(cursor - from))).second) {
                parts.elements.resize(elements);
                parts.groups.resize(groups);
            } else {
                parts.groups[group].ends.push_back(add(regautokind::end, simple, group));
            }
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
            std::size_t group = parts.groups.size();
            alternatives(chained);
            cursor++;
            char op = *cursor;
            if (op == '*' || op == '+' || op == '?') {
                parts.groups[group].optional = op != '+';
                parts.groups[group].loops = op != '?';
                cursor++;
            }
            return false;
        }
        std::size_t at = add(c == '^'   ? regautokind::bol
                             : c == '$' ? regautokind::eol
                                        : regautokind::position,
                             chained);
        if (c == '[') {
            regsetbits members = set();
            if (bracket == NOSET || !same(parts.sets[bracket], members)) {
                bracket = keep(members);
            }
            parts.elements[at].set = bracket;
        } else if (c == '.') {
            if (any == NOSET) {
                regsetbits members{};
                members.bits[0] = ~std::uint64_t{1};
                members.bits[1] = members.bits[2] = members.bits[3] = ~std::uint64_t{0};
                any = keep(members);
            }
            parts.elements[at].set = any;
        } else if (c == '\\') {
            parts.elements[at].set = byteSet(static_cast<unsigned char>(*cursor++));
        } else if (c != '^' && c != '$') {
            parts.elements[at].set = byteSet(static_cast<unsigned char>(c));
        }
        char op = *cursor;
        if (op != '*' && op != '+' && op != '?') {
            return true;
        }
        cursor++;
        if (parts.elements[at].kind != regautokind::position) {
            // An optional anchor is passed everywhere: it is no element at
            // all, and the sequence goes on as if it were not there.
            parts.elements.pop_back();
            return chained;
        }
        parts.elements[at].optional = op != '+';
        parts.elements[at].loops = op != '?';
        if (chained) {
            mergeLoops(at);
        }
        return true;
    }

    // x*x* is x*, and x*x+ and x+x* are x+: a loop behind a loop on the
    // same set merges into it, which keeps long runs such as .*.* to one
    // position.
    void mergeLoops(std::size_t at)
    {
        regautoelement& before = parts.elements[at - 1];
        const regautoelement& loop = parts.elements[at];
        if (before.kind != regautokind::position || !before.loops || !(before.optional || loop.optional) ||
            !same(parts.sets[before.set], parts.sets[loop.set])) {
            return;
        }
        before.optional = before.optional && loop.optional;
        parts.elements.pop_back();
    }

    // The members behind "[" (and "^"), up to and past the closing "]".
    regsetbits set()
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
        regsetbits members{};
        for (int w = 0; w < 4; w++) {
            members.bits[w] = negated ? ~in.bits[w] : in.bits[w];
        }
        members.bits[0] &= ~std::uint64_t{1};
        return members;
    }
};

}  // namespace

regautoparts regautoparse(const char* pattern)
{
    Builder builder(pattern);
    // Each pattern byte gives at most one element, and only the whole
    // pattern's open and end bits have no byte of their own.
    builder.parts.elements.reserve(std::strlen(pattern) + 2);
    builder.alternatives(false);
    return builder.parts;
}
