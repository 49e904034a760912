// Emission primitives of the compiler: appending, inserting and linking nodes.
#include "urgx/regbuild.h"
#include "urgx/regexp.h"

#include <cstring>

void regcomplain(regbuildctx* ctx, const char* text)
{
    ctx->errtext = text;
}

// Counts program bytes while sizing; stops at the refusal limit so that a
// huge pattern cannot wrap the count around to a small size.
static void regcount(regbuildctx* ctx, std::int32_t bytes)
{
    ctx->progsize = ctx->progsize < REGMAXPROG + 1 - bytes ? ctx->progsize + bytes : REGMAXPROG + 1;
}

static void regwritenode(unsigned char* at, unsigned char op)
{
    at[0] = op;
    at[1] = 0;
    at[2] = 0;
}

// Appends a node with no next node.
unsigned char* regemitnode(regbuildctx* ctx, unsigned char op)
{
    if (regsizing(ctx)) {
        regcount(ctx, REGNODE);
        return ctx->scratch;
    }
    unsigned char* node = ctx->emitat;
    regwritenode(node, op);
    ctx->emitat += REGNODE;
    return node;
}

void regemitbyte(regbuildctx* ctx, unsigned char byte)
{
    if (regsizing(ctx)) {
        regcount(ctx, 1);
        return;
    }
    *ctx->emitat++ = byte;
}

// Appends len bytes of text, counted at once while sizing.
void regemitbytes(regbuildctx* ctx, const char* text, std::size_t len)
{
    if (regsizing(ctx)) {
        std::size_t capped = len <= REGMAXPROG ? len : REGMAXPROG + 1;
        regcount(ctx, static_cast<std::int32_t>(capped));
        return;
    }
    std::memcpy(ctx->emitat, text, len);
    ctx->emitat += len;
}

// Appends the byte values from lo to hi, counted at once while sizing.
void regemitrange(regbuildctx* ctx, int lo, int hi)
{
    if (regsizing(ctx)) {
        regcount(ctx, hi >= lo ? hi - lo + 1 : 0);
        return;
    }
    for (int c = lo; c <= hi; c++) {
        *ctx->emitat++ = static_cast<unsigned char>(c);
    }
}

// Inserts a node where operand begins; operand and all behind it move on.
void regputbefore(regbuildctx* ctx, unsigned char op, unsigned char* operand)
{
    if (regsizing(ctx)) {
        regcount(ctx, REGNODE);
        return;
    }
    std::memmove(operand + REGNODE, operand, static_cast<std::size_t>(ctx->emitat - operand));
    ctx->emitat += REGNODE;
    regwritenode(operand, op);
}

// Points the last node of the chain from node at target.
void regchainto(regbuildctx* ctx, unsigned char* node, unsigned char* target)
{
    if (regsizing(ctx)) {
        return;
    }
    unsigned char* last = node;
    for (unsigned char* next = regfollow(last); next != nullptr; next = regfollow(last)) {
        last = next;
    }
    long offset = last[0] == BACK ? last - target : target - last;
    last[1] = static_cast<unsigned char>((offset >> 8) & 0x7F);
    last[2] = static_cast<unsigned char>(offset & 0xFF);
}

// For a BRANCH, points the end of its alternative's chain at target.
void regchaininner(regbuildctx* ctx, unsigned char* node, unsigned char* target)
{
    if (regsizing(ctx) || node[0] != BRANCH) {
        return;
    }
    regchainto(ctx, node + REGNODE, target);
}
