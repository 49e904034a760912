// The memo of a search: which states it has entered, and for each STAR and
// PLUS operand where in the subject it matches, one bit per position.
#include "urgx/regmemo.h"

#include "urgx/regexp.h"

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

void regfillruns(regrunctx* ctx, const unsigned char* node, std::uint64_t* row)
{
    bool inside = node[0] != ANYBUT;
    for (const char* p = ctx->subject; p < ctx->end; p++) {
        auto c = static_cast<unsigned char>(*p);
        bool matches = node[0] == EXACTLY ? c == node[REGNODE] : reginset(ctx, node, c) == inside;
        if (matches) {
            std::size_t at = regat(ctx, p);
            row[at / 64] |= std::uint64_t{1} << (at % 64);
        }
    }
}
