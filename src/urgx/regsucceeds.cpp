// The succeeds rows of a title: for each node, the positions from which the
// walk reaches END, worked out a 64-bit word at a time on a compact copy of
// the program's nodes.
#include "urgx/regexp.h"
#include "urgx/regmemo.h"

#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

// Positions lo to hi inclusive, both below 64.
std::uint64_t regspan(std::size_t lo, std::size_t hi)
{
    return (~std::uint64_t{0} >> (63 - hi)) & (~std::uint64_t{0} << lo);
}

// A node as the passes need it: indexes instead of offsets (the node count
// stands for none), and the positions where it, or a loop's operand, matches.
struct regsnode {
    std::uint64_t matches;
    std::uint32_t next;
    std::uint32_t operand;  // BRANCH: its alternative's first node
    unsigned char op;
    unsigned char shift;  // how far the node moves: 1, or EXACTLY's length
    bool choice;          // BRANCH: its next node is a further alternative
};

struct regtitle {
    std::size_t len;      // the subject's length, below 64
    std::uint64_t all;    // positions 0 to len, the NUL's included
    std::uint64_t chars;  // positions 0 to len - 1
};

// STAR and PLUS: a position p succeeds when some count k allowed there ends
// where the rest succeeds, that is when the operand matches at p up to
// p + k - 1 and the rest succeeds at p + k. That is a fill of the rest's
// positions down through the operand's matches, doubling its reach at each
// step; PLUS takes one match more.
std::uint64_t regsuccloop(std::uint64_t runs, bool plus, std::uint64_t after)
{
    std::uint64_t filled = after;
    std::uint64_t through = runs;
    for (int shift = 1; shift < 64; shift *= 2) {
        filled |= through & (filled >> shift);
        through &= through >> shift;
    }
    return plus ? runs & (filled >> 1) : filled;
}

std::uint64_t regsuccnode(const regtitle& t, const regsnode& n, const std::uint64_t* succ)
{
    std::uint64_t after = succ[n.next];
    switch (n.op) {
    case END:
        return t.all;
    case BOL:
        return after & 1;
    case EOL:
        return after & (std::uint64_t{1} << t.len);
    case ANY:
    case EXACTLY:
    case ANYOF:
    case ANYBUT:
        return n.matches & (after >> n.shift);
    case BRANCH:
        return succ[n.operand] | (n.choice ? after : 0);
    case STAR:
    case PLUS:
        return regsuccloop(n.matches, n.op == PLUS, after);
    default:
        bool empty = n.op == NOTHING || n.op == BACK || (n.op > OPEN && n.op < OPEN + REGNSUB) ||
                     (n.op > CLOSE && n.op < CLOSE + REGNSUB);
        return empty ? after : 0;
    }
}

// The positions where a node that consumes matches; none for a string
// longer than the title.
std::uint64_t regconsumes(regrunctx* ctx, const regtitle& t, const unsigned char* node)
{
    if (node[0] == ANY) {
        return t.chars;
    }
    if (node[0] == EXACTLY && std::strlen(reinterpret_cast<const char*>(node + REGNODE)) > t.len) {
        return 0;
    }
    return *regmatches(ctx, node) & t.chars;
}

// The compact copy: slot[offset] is the index of the node there.
void regcompact(regrunctx* ctx, const regtitle& t, const unsigned char** order, std::size_t count,
                const std::uint32_t* slot, regsnode* nodes)
{
    auto index = [&](const unsigned char* node) {
        bool inside = node != nullptr && node > ctx->program && node < ctx->program + ctx->proglen;
        return inside ? slot[node - ctx->program] : static_cast<std::uint32_t>(count);
    };
    for (std::size_t i = 0; i < count; i++) {
        const unsigned char* node = order[i];
        const unsigned char* next = regfollow(node);
        regsnode& n = nodes[i];
        n = {0, index(next), 0, node[0], 1, false};
        if (node[0] == EXACTLY) {
            n.shift = static_cast<unsigned char>(std::strlen(reinterpret_cast<const char*>(node + REGNODE)) & 63);
        }
        if (node[0] == ANY || node[0] == EXACTLY || node[0] == ANYOF || node[0] == ANYBUT) {
            n.matches = regconsumes(ctx, t, node);
        } else if (node[0] == STAR || node[0] == PLUS) {
            n.matches = regconsumes(ctx, t, node + REGNODE);
        } else if (node[0] == BRANCH) {
            n.operand = index(node + REGNODE);
            n.choice = next != nullptr && next[0] == BRANCH;
        }
    }
}

}  // namespace

// Every next offset but BACK's points further on, so one pass from the last
// node to the first settles all but what flows back through BACK, and each
// further pass carries it once more round a loop; a loop round consumes a
// character, so passes end after at most the title's length plus two.
void regsucceeds(regrunctx* ctx)
{
    // Nodes take three bytes at least; without the room the memo alone serves.
    auto proglen = static_cast<std::size_t>(ctx->proglen);
    std::size_t most = proglen / REGNODE + 1;
    std::size_t bytes = most * (sizeof(const unsigned char*) + sizeof(regsnode) + sizeof(std::uint64_t)) +
                        sizeof(std::uint64_t) + proglen * sizeof(std::uint32_t);
    void* block = std::malloc(bytes);
    if (block == nullptr) {
        return;
    }
    auto* nodes = static_cast<regsnode*>(block);
    auto* succ = reinterpret_cast<std::uint64_t*>(nodes + most);
    auto* order = reinterpret_cast<const unsigned char**>(succ + most + 1);
    auto* slot = reinterpret_cast<std::uint32_t*>(order + most);
    std::size_t count = 0;
    const unsigned char* end = ctx->program + ctx->proglen;
    for (const unsigned char* node = ctx->program + 1; node < end; node = reglayoutnext(node)) {
        slot[node - ctx->program] = static_cast<std::uint32_t>(count);
        order[count++] = node;
    }
    auto len = static_cast<std::size_t>(ctx->end - ctx->subject);
    regtitle t{len, regspan(0, len), len == 0 ? 0 : regspan(0, len - 1)};
    // Every node that consumes gets its row of matches here, from these.
    std::uint64_t where[256] = {};
    for (std::size_t at = 0; at < len; at++) {
        where[static_cast<unsigned char>(ctx->subject[at])] |= std::uint64_t{1} << at;
    }
    ctx->memo.bytes = where;
    regcompact(ctx, t, order, count, slot, nodes);
    ctx->memo.bytes = nullptr;
    std::memset(succ, 0, (count + 1) * sizeof(std::uint64_t));
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = count; i-- > 0;) {
            std::uint64_t value = regsuccnode(t, nodes[i], succ);
            changed = changed || value != succ[i];
            succ[i] = value;
        }
    }
    ctx->memo.succeeds = ctx->memo.succrows;
    for (std::size_t i = 0; i < count; i++) {
        *regrow(ctx, ctx->memo.succeeds, order[i]) = succ[i];
    }
    std::free(block);
}
