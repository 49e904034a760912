// The compiler's grammar above the atom: alternatives, sequences and repetitions.
#include "urgx/regbuild.h"
#include "urgx/regexp.h"

static bool regisrepop(char c)
{
    return c == '*' || c == '+' || c == '?';
}

// Folds one alternative's flags into those of its choice.
static void regfold(int* flags, int altflags)
{
    if ((altflags & NONEMPTY) == 0) {
        *flags &= ~NONEMPTY;
    }
    *flags |= altflags & REPSTART;
}

// Closes the choice: after the alternatives comes ")" for a group and the
// pattern's end at the top level.
static bool regclosealt(regbuildctx* ctx, bool group)
{
    if (group) {
        if (*ctx->cursor != ')') {
            regcomplain(ctx, "unterminated ()");
            return false;
        }
        ctx->cursor++;
        return true;
    }
    if (*ctx->cursor != '\0') {
        regcomplain(ctx, *ctx->cursor == ')' ? "unmatched ()" : "internal error: junk on end");
        return false;
    }
    return true;
}

// regalt: alternatives separated by "|", numbered as a group when asked.
unsigned char* regalt(regbuildctx* ctx, bool group, int* flagp)
{
    int flags = NONEMPTY;
    int n = 0;
    unsigned char* head = nullptr;
    if (group) {
        if (ctx->nextgroup >= REGNSUB) {
            regcomplain(ctx, "too many ()");
            return nullptr;
        }
        n = ctx->nextgroup++;
        head = regemitnode(ctx, static_cast<unsigned char>(OPEN + n));
    }
    int altflags = 0;
    unsigned char* branch = regseq(ctx, &altflags);
    if (branch == nullptr) {
        return nullptr;
    }
    if (head != nullptr) {
        regchainto(ctx, head, branch);
    } else {
        head = branch;
    }
    regfold(&flags, altflags);
    // Chaining from the latest BRANCH gives what chaining from head gives,
    // without walking all earlier alternatives again.
    unsigned char* last = branch;
    while (*ctx->cursor == '|') {
        ctx->cursor++;
        branch = regseq(ctx, &altflags);
        if (branch == nullptr) {
            return nullptr;
        }
        regchainto(ctx, last, branch);
        last = branch;
        regfold(&flags, altflags);
    }
    unsigned char* ender = regemitnode(ctx, group ? static_cast<unsigned char>(CLOSE + n) : END);
    regchainto(ctx, last, ender);
    for (unsigned char* p = head; p != nullptr; p = regfollow(p)) {
        regchaininner(ctx, p, ender);
    }
    if (!regclosealt(ctx, group)) {
        return nullptr;
    }
    *flagp = flags;
    return head;
}

// regseq: one alternative; returns its BRANCH node.
unsigned char* regseq(regbuildctx* ctx, int* flagp)
{
    int flags = 0;
    unsigned char* head = regemitnode(ctx, BRANCH);
    unsigned char* previous = nullptr;
    for (char c = *ctx->cursor; c != '\0' && c != '|' && c != ')'; c = *ctx->cursor) {
        int pieceflags = 0;
        unsigned char* piece = regrep(ctx, &pieceflags);
        if (piece == nullptr) {
            return nullptr;
        }
        flags |= pieceflags & NONEMPTY;
        if (previous == nullptr) {
            flags |= pieceflags & REPSTART;
        } else {
            regchainto(ctx, previous, piece);
        }
        previous = piece;
    }
    if (previous == nullptr) {
        regemitnode(ctx, NOTHING);
    }
    *flagp = flags;
    return head;
}

// x* over a group: BRANCH(x BACK) BRANCH(NOTHING), the BACK looping to the first BRANCH.
static void regstarloop(regbuildctx* ctx, unsigned char* atom)
{
    regputbefore(ctx, BRANCH, atom);
    regchaininner(ctx, atom, regemitnode(ctx, BACK));
    regchaininner(ctx, atom, atom);
    regchainto(ctx, atom, regemitnode(ctx, BRANCH));
    regchainto(ctx, atom, regemitnode(ctx, NOTHING));
}

// x+ over a group: x BRANCH(BACK to x) BRANCH(NOTHING).
static void regplusloop(regbuildctx* ctx, unsigned char* atom)
{
    unsigned char* loop = regemitnode(ctx, BRANCH);
    regchainto(ctx, atom, loop);
    regchainto(ctx, regemitnode(ctx, BACK), atom);
    regchainto(ctx, loop, regemitnode(ctx, BRANCH));
    regchainto(ctx, atom, regemitnode(ctx, NOTHING));
}

// x?: BRANCH(x) BRANCH(NOTHING), both ending at the NOTHING.
static void regoptional(regbuildctx* ctx, unsigned char* atom)
{
    regputbefore(ctx, BRANCH, atom);
    regchainto(ctx, atom, regemitnode(ctx, BRANCH));
    unsigned char* skip = regemitnode(ctx, NOTHING);
    regchainto(ctx, atom, skip);
    regchaininner(ctx, atom, skip);
}

// regrep: one atom and the operator that may follow it.
unsigned char* regrep(regbuildctx* ctx, int* flagp)
{
    int flags = 0;
    unsigned char* atom = regunit(ctx, &flags);
    if (atom == nullptr) {
        return nullptr;
    }
    char op = *ctx->cursor;
    if (!regisrepop(op)) {
        *flagp = flags;
        return atom;
    }
    if ((flags & NONEMPTY) == 0 && op != '?') {
        regcomplain(ctx, "*+ operand could be empty");
        return nullptr;
    }
    if (op == '*') {
        *flagp = REPSTART;
        if ((flags & ONECHAR) != 0) {
            regputbefore(ctx, STAR, atom);
        } else {
            regstarloop(ctx, atom);
        }
    } else if (op == '+') {
        *flagp = NONEMPTY | REPSTART;
        if ((flags & ONECHAR) != 0) {
            regputbefore(ctx, PLUS, atom);
        } else {
            regplusloop(ctx, atom);
        }
    } else {
        *flagp = 0;
        regoptional(ctx, atom);
    }
    ctx->cursor++;
    if (regisrepop(*ctx->cursor)) {
        regcomplain(ctx, "nested *?+");
        return nullptr;
    }
    return atom;
}
