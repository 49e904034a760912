// Set membership and regrepeat, the run of a one-character node.
#include "urgx/regexp.h"
#include "urgx/regrun.h"
#include "urgx/regsets.h"

#include <cstring>

bool reginset(const regrunctx* ctx, const unsigned char* node, unsigned char c)
{
    if (ctx->setslot != nullptr) {
        // Slots are indexed by the node's offset in the program; a set without a table falls
        // through to the scan.
        std::uint16_t slot = ctx->setslot[node - ctx->program];
        if (slot != REGNOSET) {
            return reghasbyte(&ctx->settab[slot], c);
        }
    }
    // strchr also finds the terminator, so a NUL passed here would count as a member.
    return std::strchr(reinterpret_cast<const char*>(node + REGNODE), c) != nullptr;
}

std::size_t regrepeat(regrunctx* ctx, const unsigned char* node)
{
    const auto* s = reinterpret_cast<const unsigned char*>(ctx->pos);
    const unsigned char* p = s;
    switch (node[0]) {
    case ANY:
        // The end pointer is null until regmemostart has set it.
        return ctx->end != nullptr ? static_cast<std::size_t>(ctx->end - ctx->pos) : std::strlen(ctx->pos);
    case EXACTLY:
        // The operand byte is not NUL, so the subject's terminator ends this loop without its own
        // test.
        while (*p == node[REGNODE]) {
            p++;
        }
        break;
    case ANYOF:
        while (*p != 0 && reginset(ctx, node, *p)) {
            p++;
        }
        break;
    case ANYBUT:
        // The NUL test comes first: a NUL that is no member would carry the run past the subject.
        while (*p != 0 && !reginset(ctx, node, *p)) {
            p++;
        }
        break;
    default:
        regcomplain(ctx, "internal error: bad call of regrepeat");
        return 0;
    }
    return static_cast<std::size_t>(p - s);
}
