// The succeeds rows of a title: for each node, the positions from which the
// walk reaches END, worked out a 64-bit word at a time.
#include "urgx/regexp.h"
#include "urgx/regmemo.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Positions lo to hi inclusive, both below 64.
std::uint64_t regspan(std::size_t lo, std::size_t hi)
{
    return (~std::uint64_t{0} >> (63 - hi)) & (~std::uint64_t{0} << lo);
}

struct regtitle {
    regrunctx* ctx;
    std::size_t len;       // the subject's length, below 64
    std::uint64_t all;     // positions 0 to len, the NUL's included
    std::uint64_t chars;   // positions 0 to len - 1
};

std::uint64_t regsucc(const regtitle& t, const unsigned char* node)
{
    const regrunctx* ctx = t.ctx;
    if (node == nullptr || node <= ctx->program || node >= ctx->program + ctx->proglen) {
        return 0;
    }
    return *regrow(ctx, ctx->memo.succeeds, node);
}

// STAR and PLUS: a position succeeds when a count that the run there allows
// ends where the rest succeeds. Within a run of matches from a up to b, every
// count from p may end anywhere up to b, so the positions of the run that
// succeed reach from a up to the latest success in reach.
std::uint64_t regsuccloop(const regtitle& t, const unsigned char* node, std::uint64_t after)
{
    const unsigned char* operand = node + REGNODE;
    std::uint64_t runs = operand[0] == ANY ? t.chars : *regmatches(t.ctx, operand) & t.chars;
    std::size_t least = node[0] == PLUS ? 1 : 0;
    std::uint64_t result = least == 0 ? after & ~runs : 0;
    for (std::uint64_t rest = runs; rest != 0;) {
        auto a = static_cast<std::size_t>(std::countr_zero(rest));
        std::size_t b = a + static_cast<std::size_t>(std::countr_one(rest >> a));
        std::uint64_t reach = after & regspan(a + least, b);
        if (reach != 0) {
            std::size_t latest = 63 - static_cast<std::size_t>(std::countl_zero(reach));
            result |= regspan(a, latest - least < b - 1 ? latest - least : b - 1);
        }
        rest &= ~regspan(a, b - 1);
    }
    return result;
}

std::uint64_t regsuccnode(const regtitle& t, const unsigned char* node)
{
    const unsigned char* next = regfollow(node);
    std::uint64_t after = regsucc(t, next);
    unsigned char op = node[0];
    switch (op) {
    case END:
        return t.all;
    case BOL:
        return after & 1;
    case EOL:
        return after & (std::uint64_t{1} << t.len);
    case ANY:
        return t.chars & (after >> 1);
    case EXACTLY: {
        std::size_t len = std::strlen(reinterpret_cast<const char*>(node + REGNODE));
        return len > t.len ? 0 : *regmatches(t.ctx, node) & (after >> len);
    }
    case ANYOF:
    case ANYBUT:
        return *regmatches(t.ctx, node) & (after >> 1);
    case NOTHING:
    case BACK:
        return after;
    case BRANCH:
        return regsucc(t, node + REGNODE) | (next != nullptr && next[0] == BRANCH ? after : 0);
    case STAR:
    case PLUS:
        return regsuccloop(t, node, after);
    default:
        bool mark = (op > OPEN && op < OPEN + REGNSUB) || (op > CLOSE && op < CLOSE + REGNSUB);
        return mark ? after : 0;
    }
}

} // namespace

// Every next offset but BACK's points further on, so one pass from the last
// node to the first settles all but what flows back through BACK, and each
// further pass carries it once more round a loop; a loop round consumes a
// character, so passes end after at most the title's length plus two.
void regsucceeds(regrunctx* ctx)
{
    ctx->memo.succeeds = ctx->memo.succrows;
    std::vector<const unsigned char*> order;
    const unsigned char* end = ctx->program + ctx->proglen;
    for (const unsigned char* node = ctx->program + 1; node < end; node = reglayoutnext(node)) {
        order.push_back(node);
    }
    auto len = static_cast<std::size_t>(ctx->end - ctx->subject);
    regtitle t{ctx, len, regspan(0, len), len == 0 ? 0 : regspan(0, len - 1)};
    // Every node that consumes gets its row of matches here, from these.
    std::uint64_t bytes[256] = {};
    for (std::size_t at = 0; at < len; at++) {
        bytes[static_cast<unsigned char>(ctx->subject[at])] |= std::uint64_t{1} << at;
    }
    ctx->memo.bytes = bytes;
    for (bool changed = true; changed;) {
        changed = false;
        for (auto node = order.rbegin(); node != order.rend(); ++node) {
            std::uint64_t succ = regsuccnode(t, *node);
            std::uint64_t* row = regrow(ctx, ctx->memo.succeeds, *node);
            if (succ != *row) {
                *row = succ;
                changed = true;
            }
        }
    }
    ctx->memo.bytes = nullptr;
}
