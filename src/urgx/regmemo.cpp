// The memo of a search: which states it has entered, and for each STAR and
// PLUS operand where in the subject it matches, one bit per position.
#include "urgx/regexp.h"
#include "urgx/regrun.h"

#include <bit>
#include <cstdlib>

void regmemostart(regrunctx* ctx)
{
    auto rows = static_cast<std::size_t>(ctx->proglen);
    std::size_t positions = static_cast<std::size_t>(ctx->end - ctx->subject) + 1;
    std::size_t words = (positions + 63) / 64;
    if (words > REGMEMOBYTES / sizeof(std::uint64_t) / 2 / rows) {
        return;
    }
    std::size_t rowwords = rows * words;
    auto* block = static_cast<std::uint64_t*>(std::calloc(2 * rowwords + (rows + 63) / 64, sizeof(std::uint64_t)));
    if (block == nullptr) {
        return;
    }
    ctx->memo = {block, block + rowwords, block + 2 * rowwords, words};
}

void regmemofree(regmemo* memo)
{
    std::free(memo->entered);
}

static std::uint64_t* regrow(const regrunctx* ctx, std::uint64_t* rows, const unsigned char* node)
{
    return rows + static_cast<std::size_t>(node - ctx->program) * ctx->memo.words;
}

static std::size_t regat(const regrunctx* ctx, const char* pos)
{
    return static_cast<std::size_t>(pos - ctx->subject);
}

bool regenter(regrunctx* ctx, const unsigned char* node, const char* pos)
{
    std::size_t at = regat(ctx, pos);
    std::uint64_t* word = regrow(ctx, ctx->memo.entered, node) + at / 64;
    std::uint64_t bit = std::uint64_t{1} << (at % 64);
    if ((*word & bit) != 0) {
        return false;
    }
    *word |= bit;
    return true;
}

void regmarkfailed(regrunctx* ctx, const unsigned char* node, const char* pos)
{
    std::size_t at = regat(ctx, pos);
    regrow(ctx, ctx->memo.entered, node)[at / 64] |= std::uint64_t{1} << (at % 64);
}

const char* reglatestfree(regrunctx* ctx, const unsigned char* node, const char* lo, const char* hi)
{
    const std::uint64_t* row = regrow(ctx, ctx->memo.entered, node);
    std::size_t low = regat(ctx, lo);
    std::size_t high = regat(ctx, hi);
    std::size_t w = high / 64;
    std::uint64_t open = ~row[w] & (~std::uint64_t{0} >> (63 - high % 64));
    for (;;) {
        if (w == low / 64) {
            open &= ~std::uint64_t{0} << (low % 64);
        }
        if (open != 0) {
            return ctx->subject + w * 64 + 63 - static_cast<std::size_t>(std::countl_zero(open));
        }
        if (w == low / 64) {
            return nullptr;
        }
        open = ~row[--w];
    }
}

// Whether the one-character node matches c, a character of the subject.
static bool regoperandmatches(const regrunctx* ctx, const unsigned char* node, unsigned char c)
{
    return node[0] == EXACTLY ? c == node[REGNODE] : reginset(ctx, node, c) == (node[0] == ANYOF);
}

// The positions where the operand matches, found once per search.
static const std::uint64_t* regruns(regrunctx* ctx, const unsigned char* node)
{
    std::uint64_t* row = regrow(ctx, ctx->memo.runs, node);
    std::size_t offset = static_cast<std::size_t>(node - ctx->program);
    std::uint64_t bit = std::uint64_t{1} << (offset % 64);
    if ((ctx->memo.ready[offset / 64] & bit) == 0) {
        ctx->memo.ready[offset / 64] |= bit;
        for (const char* p = ctx->subject; p < ctx->end; p++) {
            if (regoperandmatches(ctx, node, static_cast<unsigned char>(*p))) {
                std::size_t at = regat(ctx, p);
                row[at / 64] |= std::uint64_t{1} << (at % 64);
            }
        }
    }
    return row;
}

std::size_t regmemorepeat(regrunctx* ctx, const unsigned char* node)
{
    if (node[0] != EXACTLY && node[0] != ANYOF && node[0] != ANYBUT) {
        return regrepeat(ctx, node);
    }
    const std::uint64_t* row = regruns(ctx, node);
    std::size_t at = regat(ctx, ctx->pos);
    std::size_t count = 0;
    // The NUL's position never matches, so the run ends inside the row.
    for (std::size_t w = at / 64, shift = at % 64; w < ctx->memo.words; w++, shift = 0) {
        auto ones = static_cast<std::size_t>(std::countr_one(row[w] >> shift));
        count += ones;
        if (ones < 64 - shift) {
            break;
        }
    }
    return count;
}
