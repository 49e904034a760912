// The memo's operations on the walk's hot path, inline: a state entered,
// a state known to fail, the latest untried count, and runs from the rows.
#pragma once

#include "urgx/regexp.h"
#include "urgx/regrun.h"

#include <bit>
#include <cstddef>
#include <cstdint>

// Allocates the memo for the search; leaves it off when it would pass
// REGMEMOBYTES or memory is short.
void regmemostart(regrunctx* ctx);
void regmemofree(regmemo* memo);

// Fills the row of positions where the node, one that consumes, matches
// (the whole string for EXACTLY).
void regfillruns(regrunctx* ctx, const unsigned char* node, std::uint64_t* row);

inline std::uint64_t* regrow(const regrunctx* ctx, std::uint64_t* rows, const unsigned char* node)
{
    return rows + static_cast<std::size_t>(node - ctx->program) * ctx->memo.words;
}

inline std::size_t regat(const regrunctx* ctx, const char* pos)
{
    return static_cast<std::size_t>(pos - ctx->subject);
}

// Works out the succeeds rows of a title: see REGMEMOAFTER.
void regsucceeds(regrunctx* ctx);

// Marks the state of node at pos entered; false when it was already, or
// when the walk cannot succeed from it.
inline bool regenter(regrunctx* ctx, const unsigned char* node, const char* pos)
{
    std::size_t at = regat(ctx, pos);
    std::uint64_t* word = regrow(ctx, ctx->memo.entered, node) + at / 64;
    std::uint64_t bit = std::uint64_t{1} << (at % 64);
    if ((*word & bit) != 0) {
        return false;
    }
    *word |= bit;
    return ctx->memo.succeeds == nullptr || (*regrow(ctx, ctx->memo.succeeds, node) & bit) != 0;
}

// The states of node still open: not entered, and able to succeed.
inline std::uint64_t regopen(const regrunctx* ctx, const unsigned char* node, std::size_t w)
{
    std::uint64_t open = ~regrow(ctx, ctx->memo.entered, node)[w];
    return ctx->memo.succeeds == nullptr ? open : open & regrow(ctx, ctx->memo.succeeds, node)[w];
}

// The latest position from low up to high (offsets) where node's state is
// open, or -1 when there is none.
inline std::ptrdiff_t reglatestopen(const regrunctx* ctx, const unsigned char* node, std::size_t low, std::size_t high)
{
    std::size_t w = high / 64;
    std::uint64_t open = regopen(ctx, node, w) & (~std::uint64_t{0} >> (63 - high % 64));
    for (;;) {
        if (w == low / 64) {
            open &= ~std::uint64_t{0} << (low % 64);
        }
        if (open != 0) {
            return static_cast<std::ptrdiff_t>(w * 64 + 63 - static_cast<std::size_t>(std::countl_zero(open)));
        }
        if (w == low / 64) {
            return -1;
        }
        open = regopen(ctx, node, --w);
    }
}

// The row of positions where a node that consumes matches, filled once per search.
inline const std::uint64_t* regmatches(regrunctx* ctx, const unsigned char* node)
{
    std::uint64_t* row = regrow(ctx, ctx->memo.runs, node);
    auto offset = static_cast<std::size_t>(node - ctx->program);
    std::uint64_t bit = std::uint64_t{1} << (offset % 64);
    if ((ctx->memo.ready[offset / 64] & bit) == 0) {
        ctx->memo.ready[offset / 64] |= bit;
        regfillruns(ctx, node, row);
    }
    return row;
}

// regrepeat from the row of the operand's matches, filled once per search.
inline std::size_t regmemorepeat(regrunctx* ctx, const unsigned char* node)
{
    if (node[0] != EXACTLY && node[0] != ANYOF && node[0] != ANYBUT) {
        return regrepeat(ctx, node);
    }
    const std::uint64_t* row = regmatches(ctx, node);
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
