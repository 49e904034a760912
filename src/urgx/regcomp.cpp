// regcomp: the sizing pass, the one allocation, the emitting pass and the hints.
#include "urgx/regbuild.h"
#include "urgx/regexp.h"
#include "urgx/regsets.h"

#include <cstdlib>
#include <cstring>

// Starts a pass over the pattern that emits at emitat (scratch to size).
static bool regpass(regbuildctx* ctx, const char* pattern, unsigned char* emitat, int* flagp)
{
    ctx->cursor = pattern;
    ctx->nextgroup = 1;
    ctx->emitat = emitat;
    regemitbyte(ctx, REGSTAMP);
    return regalt(ctx, false, flagp) != nullptr;
}

// The longest EXACTLY on the alternative's top level, the last of equally
// long ones; only nodes every match passes through are visited.
static void regmustlit(regexp* prog, const unsigned char* scan)
{
    const char* best = nullptr;
    std::size_t bestlen = 0;
    for (const unsigned char* node = scan; node != nullptr; node = regfollow(node)) {
        if (node[0] != EXACTLY) {
            continue;
        }
        const char* text = reinterpret_cast<const char*>(node + REGNODE);
        std::size_t len = std::strlen(text);
        if (len >= bestlen) {
            best = text;
            bestlen = len;
        }
    }
    prog->mustlit = best;
    prog->mustlen = static_cast<std::int32_t>(bestlen);
}

// firstch, anchored and mustlit, found only for a single top-level alternative.
static void reghints(regexp* prog, int flags)
{
    prog->firstch = 0;
    prog->anchored = 0;
    prog->mustlit = nullptr;
    prog->mustlen = 0;
    const unsigned char* scan = regprogbytes(prog) + 1;
    if (regfollow(scan)[0] != END) {
        return;
    }
    scan += REGNODE;
    if (scan[0] == EXACTLY) {
        prog->firstch = scan[REGNODE];
    } else if (scan[0] == BOL) {
        prog->anchored = 1;
    }
    if ((flags & REPSTART) != 0) {
        regmustlit(prog, scan);
    }
}

static regexp* regcompile(regbuildctx* ctx, const char* pattern, void* (*take)(std::size_t))
{
    if (pattern == nullptr) {
        regcomplain(ctx, "NULL argument to regcomp");
        return nullptr;
    }
    int flags = 0;
    ctx->scratch[0] = NOTHING;
    ctx->progsize = 0;
    ctx->longsets = 0;
    if (!regpass(ctx, pattern, ctx->scratch, &flags)) {
        return nullptr;
    }
    if (ctx->progsize > REGMAXPROG) {
        regcomplain(ctx, "regexp too big");
        return nullptr;
    }
    std::size_t bytes =
        sizeof(regexp) + static_cast<std::size_t>(ctx->progsize) + regsetspace(ctx->longsets, ctx->progsize);
    auto* prog = static_cast<regexp*>(take(bytes));
    if (prog == nullptr) {
        regcomplain(ctx, "out of space");
        return nullptr;
    }
    prog->proglen = ctx->progsize;
    // Same text, same rules: the emitting pass meets no error the sizing pass missed.
    regpass(ctx, pattern, regprogbytes(prog), &flags);
    reghints(prog, flags);
    regsetslots(prog, ctx->longsets);
    return prog;
}

static void* regtake(std::size_t bytes)
{
    return std::malloc(bytes);
}

regexp* regcomp_report(const char* pattern, const char** errtext, void* (*take)(std::size_t))
{
    regbuildctx ctx{};
    regexp* prog = regcompile(&ctx, pattern, take != nullptr ? take : regtake);
    if (errtext != nullptr) {
        *errtext = ctx.errtext;
    }
    return prog;
}

regexp* regcomp(const char* pattern)
{
    return regcomp_report(pattern, nullptr);
}
