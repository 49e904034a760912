// regwalk: the backtracking interpreter of the node program, within its bounds.
#include "urgx/regrun.h"
#include "urgx/regexp.h"

#include <cstring>

void regcomplain(regrunctx* ctx, const char* text)
{
    ctx->errtext = text;
}

bool regexhausted(regrunctx* ctx)
{
    if (ctx->stepsleft > 0) {
        return false;
    }
    regcomplain(ctx, "match too complex");
    return true;
}

// Takes one step of the budget; false once it is spent.
static bool regstep(regrunctx* ctx)
{
    if (regexhausted(ctx)) {
        return false;
    }
    ctx->stepsleft--;
    return true;
}

// Whether c, never NUL here, is a member of the NUL-terminated set.
static bool reginset(const unsigned char* set, unsigned char c)
{
    return std::strchr(reinterpret_cast<const char*>(set), c) != nullptr;
}

static const unsigned char* regoperand(const unsigned char* node)
{
    return node + REGNODE;
}

static unsigned char regat(const regrunctx* ctx)
{
    return static_cast<unsigned char>(*ctx->pos);
}

// How often in a row the one-character node matches from pos.
static long regrepeat(regrunctx* ctx, const unsigned char* node)
{
    const auto* s = reinterpret_cast<const unsigned char*>(ctx->pos);
    const unsigned char* p = s;
    const unsigned char* set = regoperand(node);
    switch (node[0]) {
    case ANY:
        return static_cast<long>(std::strlen(ctx->pos));
    case EXACTLY:
        while (*p == set[0]) {
            p++;
        }
        break;
    case ANYOF:
        while (*p != 0 && reginset(set, *p)) {
            p++;
        }
        break;
    case ANYBUT:
        while (*p != 0 && !reginset(set, *p)) {
            p++;
        }
        break;
    default:
        regcomplain(ctx, "internal error: bad call of regrepeat");
        return 0;
    }
    return p - s;
}

// STAR and PLUS: the longest run first, giving back one character at a
// time; a count is tried only when the next literal can follow it.
static int regloop(regrunctx* ctx, const unsigned char* node, const unsigned char* next)
{
    unsigned char nextch = next != nullptr && next[0] == EXACTLY ? regoperand(next)[0] : 0;
    long least = node[0] == STAR ? 0 : 1;
    const char* start = ctx->pos;
    for (long k = regrepeat(ctx, regoperand(node)); k >= least; k--) {
        if (!regstep(ctx)) {
            return 0;
        }
        ctx->pos = start + k;
        if ((nextch == 0 || nextch == regat(ctx)) && regwalk(ctx, next)) {
            return 1;
        }
    }
    return 0;
}

// A choice of several alternatives, tried in order from the same position.
static int regchoice(regrunctx* ctx, const unsigned char* node)
{
    const char* start = ctx->pos;
    for (; node != nullptr && node[0] == BRANCH; node = regfollow(node)) {
        if (!regstep(ctx)) {
            return 0;
        }
        if (regwalk(ctx, regoperand(node))) {
            return 1;
        }
        ctx->pos = start;
    }
    return 0;
}

// OPEN+n and CLOSE+n: the position is recorded only once the rest of the
// program has matched, and only when a later iteration has not already.
static int regmark(regrunctx* ctx, const char** tab, const unsigned char* next)
{
    const char* at = ctx->pos;
    if (!regwalk(ctx, next)) {
        return 0;
    }
    if (*tab == nullptr) {
        *tab = at;
    }
    return 1;
}

// Compares and measures the string in one pass.
static bool regexactly(regrunctx* ctx, const unsigned char* node)
{
    const char* text = reinterpret_cast<const char*>(regoperand(node));
    std::size_t len = 0;
    for (; text[len] != '\0'; len++) {
        if (text[len] != ctx->pos[len]) {
            return false;
        }
    }
    ctx->pos += len;
    return true;
}

// Matches one character of a set, or of its complement when inside is false.
static bool regsetchar(regrunctx* ctx, const unsigned char* node, bool inside)
{
    unsigned char c = regat(ctx);
    if (c == 0 || reginset(regoperand(node), c) != inside) {
        return false;
    }
    ctx->pos++;
    return true;
}

// Runs the chain from node at pos; 1 when it reaches END, with pos behind the match.
static int regchain(regrunctx* ctx, const unsigned char* node)
{
    while (node != nullptr) {
        if (!regstep(ctx)) {
            return 0;
        }
        const unsigned char* next = regfollow(node);
        unsigned char op = node[0];
        switch (op) {
        case END:
            return 1;
        case BOL:
            if (ctx->pos != ctx->subject) {
                return 0;
            }
            break;
        case EOL:
            if (regat(ctx) != 0) {
                return 0;
            }
            break;
        case ANY:
            if (regat(ctx) == 0) {
                return 0;
            }
            ctx->pos++;
            break;
        case EXACTLY:
            if (!regexactly(ctx, node)) {
                return 0;
            }
            break;
        case ANYOF:
        case ANYBUT:
            if (!regsetchar(ctx, node, op == ANYOF)) {
                return 0;
            }
            break;
        case NOTHING:
        case BACK:
            break;
        case BRANCH:
            if (next == nullptr || next[0] != BRANCH) {
                next = regoperand(node);
                break;
            }
            return regchoice(ctx, node);
        case STAR:
        case PLUS:
            return regloop(ctx, node, next);
        default:
            if (op > OPEN && op < OPEN + REGNSUB) {
                return regmark(ctx, &ctx->begtab[op - OPEN], next);
            }
            if (op > CLOSE && op < CLOSE + REGNSUB) {
                return regmark(ctx, &ctx->endtab[op - CLOSE], next);
            }
            regcomplain(ctx, "regexp corruption");
            return 0;
        }
        node = next;
    }
    regcomplain(ctx, "corrupted pointers");
    return 0;
}

int regwalk(regrunctx* ctx, const unsigned char* node)
{
    if (ctx->depthleft == 0) {
        ctx->stepsleft = 0;
        return 0;
    }
    ctx->depthleft--;
    int matched = regchain(ctx, node);
    ctx->depthleft++;
    return matched;
}

