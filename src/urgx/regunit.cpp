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
static bool regrange(regbuildctx* ctx, unsigned char lo, unsigned char hi, regsetbits* bits)
{
    if (lo > hi) {
        regcomplain(ctx, "invalid [] range");
        return false;
    }
    regemitrange(ctx, lo + 1, hi);
    regaddrange(bits, lo, hi);
    return true;
}

static void regmember(regbuildctx* ctx, unsigned char c, regsetbits* bits)
{
    regemitbyte(ctx, c);
    regaddbyte(bits, c);
}

// The members of a set up to its "]", also gathered into bits; the cursor
// is behind "[" (and "^").
static bool regmembers(regbuildctx* ctx, regsetbits* bits)
{
    if (*ctx->cursor == ']' || *ctx->cursor == '-') {
        regmember(ctx, static_cast<unsigned char>(*ctx->cursor++), bits);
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
            regmember(ctx, static_cast<unsigned char>(ch), bits);
            continue;
        }
        if (!regrange(ctx, static_cast<unsigned char>(ctx->cursor[-2]), static_cast<unsigned char>(nx), bits)) {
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
    const unsigned char* members = ctx->emitat;
    regsetbits bits{};
    if (!regmembers(ctx, &bits)) {
        return nullptr;
    }
    // A long set is counted while sizing and gets its table while emitting,
    // the tables in the order of the sets.
    if (regsizing(ctx)) {
        ctx->longsets += ctx->progsize - before - 1 > REGSETSCAN ? 1 : 0;
    } else if (ctx->emitat - members - 1 > REGSETSCAN) {
        ctx->settab[ctx->tabled++] = bits;
    }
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
