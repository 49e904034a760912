// The memo of a search: which states it has entered, and for each STAR and
// PLUS operand where in the subject it matches, one bit per position.
#include "urgx/regmemo.h"

#include "urgx/regexp.h"
#include "urgx/regsets.h"

#include <cstdlib>
#include <cstring>

void regmemostart(regrunctx* ctx)
{
    ctx->end = ctx->subject + std::strlen(ctx->subject);
    auto rows = static_cast<std::size_t>(ctx->proglen);
    std::size_t positions = static_cast<std::size_t>(ctx->end - ctx->subject) + 1;
    std::size_t words = (positions + 63) / 64;
    if (words > REGMEMOBYTES / sizeof(std::uint64_t) / 2 / rows) {
        return;
    }
    std::size_t rowwords = rows * words;
    std::size_t succeeds = words == 1 ? rows : 0;
    std::size_t total = 2 * rowwords + succeeds + (rows + 63) / 64;
    auto* block = static_cast<std::uint64_t*>(std::calloc(total, sizeof(std::uint64_t)));
    if (block == nullptr) {
        return;
    }
    std::uint64_t* after = block + 2 * rowwords;
    ctx->memo = {block, block + rowwords, after + succeeds, nullptr, words == 1 ? after : nullptr, nullptr, words};
    if (words == 1 && ctx->succafter == 0) {
        regsucceeds(ctx);
    }
}

void regmemofree(regmemo* memo)
{
    std::free(memo->entered);
}

// On a title, from the positions of each byte value: a string matches where
// its first byte is and its second one position later and so on; a set
// where any member is.
static void regfilltitle(regrunctx* ctx, const unsigned char* node, std::uint64_t* row)
{
    const unsigned char* operand = node + REGNODE;
    const std::uint64_t* bytes = ctx->memo.bytes;
    std::uint64_t found = 0;
    if (node[0] == ANY) {
        found = ~std::uint64_t{0};
    } else if (node[0] == EXACTLY) {
        found = ~std::uint64_t{0};
        for (std::size_t i = 0; operand[i] != 0 && found != 0; i++) {
            found &= i < 64 ? bytes[operand[i]] >> i : 0;
        }
    } else if (ctx->setslot != nullptr && ctx->setslot[node - ctx->program] != REGNOSET) {
        for (const char* p = ctx->subject; p < ctx->end; p++) {
            if (reginset(ctx, node, static_cast<unsigned char>(*p))) {
                found |= std::uint64_t{1} << regat(ctx, p);
            }
        }
    } else {
        for (const unsigned char* c = operand; *c != 0; c++) {
            found |= bytes[*c];
        }
    }
    std::uint64_t chars = (std::uint64_t{1} << regat(ctx, ctx->end)) - 1;
    *row = (node[0] == ANYBUT ? ~found : found) & chars;
}

void regfillruns(regrunctx* ctx, const unsigned char* node, std::uint64_t* row)
{
    if (ctx->memo.bytes != nullptr) {
        regfilltitle(ctx, node, row);
        return;
    }
    const char* text = reinterpret_cast<const char*>(node + REGNODE);
    std::size_t len = node[0] == EXACTLY ? std::strlen(text) : 1;
    for (const char* p = ctx->subject; p + len <= ctx->end; p++) {
        auto c = static_cast<unsigned char>(*p);
        bool matches = node[0] == ANY || (node[0] == EXACTLY && std::strncmp(p, text, len) == 0) ||
                       ((node[0] == ANYOF || node[0] == ANYBUT) && reginset(ctx, node, c) == (node[0] == ANYOF));
        if (matches) {
            std::size_t at = regat(ctx, p);
            row[at / 64] |= std::uint64_t{1} << (at % 64);
        }
    }
}
