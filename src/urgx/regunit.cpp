// The compiler's atoms: anchors, any character, sets, groups, escapes and literal runs.
#include "urgx/regbuild.h"
#include "urgx/regexp.h"
#include "urgx/regsets.h"

#include <array>

// The characters that end a literal run, the terminating NUL among them, as
// a table: runs are short, and a table walk beats a call of strcspn on them.
constexpr std::array<bool, 256> regrunends()
{
    std::array<bool, 256> ends{};
    for (const char* c = "^$.[()|?+*\\"; *c != '\0'; c++) {
        ends[static_cast<unsigned char>(*c)] = true;
    }
    ends[0] = true;
    return ends;
}
constexpr std::array<bool, 256> REGRUNENDS = regrunends();

// strcspn of the cursor and the metacharacters.
static std::size_t regrunlength(const char* text)
{
    std::size_t len = 0;
    while (!REGRUNENDS[static_cast<unsigned char>(text[len])]) {
        len++;
    }
    return len;
}

// Adds the range that ends at hi to a set; lo, the character in front of the
// "-", is already a member.
static bool regrange(regbuildctx* ctx, unsigned char lo, unsigned char hi)
{
    if (lo > hi) {
        regcomplain(ctx, "invalid [] range");
        return false;
    }
    regemitrange(ctx, lo + 1, hi);
    return true;
}

// The members of a set up to its "]"; the cursor is behind "[" (and "^").
static bool regmembers(regbuildctx* ctx)
{
    if (*ctx->cursor == ']' || *ctx->cursor == '-') {
        regemitbyte(ctx, static_cast<unsigned char>(*ctx->cursor++));
    }
    for (;;) {
        char ch = *ctx->cursor;
        if (ch == '\0') {
            regemitbyte(ctx, 0);
            regcomplain(ctx, "unmatched []");
            return false;
        }
        ctx->cursor++;
        if (ch == ']') {
            regemitbyte(ctx, 0);
            return true;
        }
        char nx = *ctx->cursor;
        if (ch != '-' || nx == ']' || nx == '\0') {
            regemitbyte(ctx, static_cast<unsigned char>(ch));
            continue;
        }
        if (!regrange(ctx, static_cast<unsigned char>(ctx->cursor[-2]), static_cast<unsigned char>(nx))) {
            return false;
        }
        ctx->cursor++;
    }
}

// "[set]" or "[^set]"; the cursor is behind "[".
static unsigned char* regset(regbuildctx* ctx, int* flagp)
{
    unsigned char op = ANYOF;
    if (*ctx->cursor == '^') {
        op = ANYBUT;
        ctx->cursor++;
    }
    unsigned char* node = regemitnode(ctx, op);
    std::int32_t before = ctx->progsize;
    if (!regmembers(ctx)) {
        return nullptr;
    }
    // Long sets are counted while sizing; regsetslots gives them tables.
    ctx->longsets += regsizing(ctx) && ctx->progsize - before - 1 > REGSETSCAN ? 1 : 0;
    *flagp = NONEMPTY | ONECHAR;
    return node;
}

// "\" and the character it makes literal; the cursor is behind "\".
static unsigned char* regescape(regbuildctx* ctx, int* flagp)
{
    if (*ctx->cursor == '\0') {
        regcomplain(ctx, "trailing \\");
        return nullptr;
    }
    unsigned char* node = regemitnode(ctx, EXACTLY);
    regemitbyte(ctx, static_cast<unsigned char>(*ctx->cursor++));
    regemitbyte(ctx, 0);
    *flagp = NONEMPTY | ONECHAR;
    return node;
}

// A run of ordinary characters; an operator behind the run takes only its
// last character, which is left for the next atom.
static unsigned char* regliteral(regbuildctx* ctx, int* flagp)
{
    std::size_t len = regrunlength(ctx->cursor);
    if (len == 0) {
        regcomplain(ctx, "internal error: strcspn 0");
        return nullptr;
    }
    char ender = ctx->cursor[len];
    if (len > 1 && (ender == '*' || ender == '+' || ender == '?')) {
        len--;
    }
    *flagp = len == 1 ? NONEMPTY | ONECHAR : NONEMPTY;
    unsigned char* node = regemitnode(ctx, EXACTLY);
    regemitbytes(ctx, ctx->cursor, len);
    ctx->cursor += len;
    regemitbyte(ctx, 0);
    return node;
}

// regunit: one atom.
unsigned char* regunit(regbuildctx* ctx, int* flagp)
{
    *flagp = 0;
    switch (*ctx->cursor) {
    case '\0':
    case '|':
    case ')':
        regcomplain(ctx, "internal error: \\0|) unexpected");
        return nullptr;
    case '?':
    case '+':
    case '*':
        regcomplain(ctx, "?+* follows nothing");
        return nullptr;
    default:
        break;
    }
    char c = *ctx->cursor++;
    switch (c) {
    case '^':
        return regemitnode(ctx, BOL);
    case '$':
        return regemitnode(ctx, EOL);
    case '.':
        *flagp = NONEMPTY | ONECHAR;
        return regemitnode(ctx, ANY);
    case '[':
        return regset(ctx, flagp);
    case '(': {
        int groupflags = 0;
        unsigned char* node = regalt(ctx, true, &groupflags);
        *flagp = groupflags & (NONEMPTY | REPSTART);
        return node;
    }
    case '\\':
        return regescape(ctx, flagp);
    default:
        ctx->cursor--;
        return regliteral(ctx, flagp);
    }
}
