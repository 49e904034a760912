// regwalk: the backtracking interpreter of the node program, on a stack of its own.
#include "urgx/regexp.h"
#include "urgx/regmemo.h"
#include "urgx/regrun.h"

void regcomplain(regrunctx* ctx, const char* text)
{
    ctx->errtext = text;
}

void reggiveup(regrunctx* ctx)
{
    ctx->gaveup = true;
    regcomplain(ctx, "match too complex");
}

// What one node leaves the walk to do.
enum regoutcome { REGGO, REGFAIL, REGEND };

// Starts the memo, once.
static void regmemobegin(regrunctx* ctx)
{
    if (!regmemoon(ctx) && !ctx->memoless) {
        regmemostart(ctx);
        ctx->memoless = !regmemoon(ctx);
    }
}

// Counts a step. A walk that takes REGMEMOSTEPS of them without failing
// often starts the memo all the same (a program that loops without
// consuming can only be a damaged one); without a memo the search gives up
// after REGSTEPS.
static bool regstep(regrunctx* ctx)
{
    if (regmemoon(ctx)) {
        return true;
    }
    if (++ctx->steps == REGMEMOSTEPS) {
        regmemobegin(ctx);
    }
    if (ctx->memoless && ctx->steps > REGSTEPS) {
        reggiveup(ctx);
        return false;
    }
    return true;
}

// Counts a failed state; starts the memo after memoafter of them.
static void regfailed(regrunctx* ctx)
{
    if (++ctx->failures >= ctx->memoafter) {
        regmemobegin(ctx);
    }
}

// Counts a state that the memo turned away; on a title the walk works out
// where it can succeed once it has come back to failed states succafter times.
static void regrefused(regrunctx* ctx)
{
    if (++ctx->refusals == ctx->succafter && ctx->memo.succeeds == nullptr && ctx->memo.words == 1) {
        regsucceeds(ctx);
    }
}

static bool reginprogram(const regrunctx* ctx, const unsigned char* node)
{
    return node != nullptr && node > ctx->program && node < ctx->program + ctx->proglen;
}

// The latest count of a STAR or PLUS below the one that ends at above, from
// the loop's start: only where the next literal can follow, and, with the
// memo, only where the rest of the program has not been tried yet (a count
// where the literal cannot follow is remembered as failed).
static const char* regnextcount(regrunctx* ctx, const unsigned char* node, const char* start, const char* above)
{
    const unsigned char* next = regfollow(node);
    unsigned char nextch = next != nullptr && next[0] == EXACTLY ? next[REGNODE] : 0;
    const char* lowest = node[0] == PLUS ? start + 1 : start;
    if (above <= lowest) {
        return nullptr;
    }
    if (!regmemoon(ctx) || !reginprogram(ctx, next)) {
        for (const char* at = above - 1;; at--) {
            if (nextch == 0 || nextch == static_cast<unsigned char>(*at)) {
                return at;
            }
            if (at == lowest) {
                return nullptr;
            }
        }
    }
    std::uint64_t* row = regrow(ctx, ctx->memo.entered, next);
    std::size_t low = regat(ctx, lowest);
    for (std::size_t high = regat(ctx, above - 1);;) {
        std::ptrdiff_t at = reglatestopen(ctx, next, low, high);
        if (at != static_cast<std::ptrdiff_t>(high)) {
            regrefused(ctx);
        }
        if (at < 0) {
            return nullptr;
        }
        if (nextch == 0 || nextch == static_cast<unsigned char>(ctx->subject[at])) {
            return ctx->subject + at;
        }
        row[at / 64] |= std::uint64_t{1} << (at % 64);
        if (static_cast<std::size_t>(at) == low) {
            return nullptr;
        }
        high = static_cast<std::size_t>(at) - 1;
    }
}

// STAR and PLUS: the longest run first, giving back one character at a
// time; a frame keeps the loop open while lower counts remain.
static regoutcome regloop(regrunctx* ctx, const unsigned char** nodep)
{
    const unsigned char* node = *nodep;
    const char* start = ctx->pos;
    std::size_t count = regmemoon(ctx) ? regmemorepeat(ctx, node + REGNODE) : regrepeat(ctx, node + REGNODE);
    const char* at = regnextcount(ctx, node, start, start + count + 1);
    const char* lowest = node[0] == PLUS ? start + 1 : start;
    if (at == nullptr || (at > lowest && !regpush(ctx, node, start, at))) {
        return REGFAIL;
    }
    ctx->pos = at;
    *nodep = regfollow(node);
    return REGGO;
}

// Compares and measures the string in one pass.
static bool regexactly(regrunctx* ctx, const unsigned char* node)
{
    const char* text = reinterpret_cast<const char*>(node + REGNODE);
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
    auto c = static_cast<unsigned char>(*ctx->pos);
    if (c == 0 || reginset(ctx, node, c) != inside) {
        return false;
    }
    ctx->pos++;
    return true;
}

// A BRANCH whose next node is a BRANCH opens a choice; one that is alone is
// a plain step into its alternative.
static bool regchoice(regrunctx* ctx, const unsigned char* node, const unsigned char* next)
{
    return next == nullptr || next[0] != BRANCH || regpush(ctx, node, ctx->pos, nullptr);
}

static bool regismark(unsigned char op)
{
    return (op > OPEN && op < OPEN + REGNSUB) || (op > CLOSE && op < CLOSE + REGNSUB);
}

// One node at pos; on REGGO *nodep is the node to go on with.
static regoutcome regnode(regrunctx* ctx, const unsigned char** nodep)
{
    const unsigned char* node = *nodep;
    const unsigned char* next = regfollow(node);
    unsigned char op = node[0];
    bool held = true;
    switch (op) {
    case END:
        return REGEND;
    case BOL:
        held = ctx->pos == ctx->subject;
        break;
    case EOL:
        held = *ctx->pos == '\0';
        break;
    case ANY:
        held = *ctx->pos != '\0';
        ctx->pos += held ? 1 : 0;
        break;
    case EXACTLY:
        held = regexactly(ctx, node);
        break;
    case ANYOF:
    case ANYBUT:
        held = regsetchar(ctx, node, op == ANYOF);
        break;
    case NOTHING:
    case BACK:
        break;
    case BRANCH:
        held = regchoice(ctx, node, next);
        next = node + REGNODE;
        break;
    case STAR:
    case PLUS:
        return regloop(ctx, nodep);
    default:
        if (!regismark(op)) {
            regcomplain(ctx, "regexp corruption");
            return REGFAIL;
        }
        held = regpush(ctx, node, ctx->pos, nullptr);
        break;
    }
    *nodep = next;
    return held ? REGGO : REGFAIL;
}

// Resumes the latest frame that has an untried alternative or count, with
// pos where that begins and *nodep its first node; false when every frame
// above floor is spent.
static bool regbacktrack(regrunctx* ctx, std::size_t floor, const unsigned char** nodep)
{
    regstack* stack = &ctx->stack;
    while (stack->size > floor) {
        regframe* top = &stack->frames[stack->size - 1];
        if (top->node[0] == BRANCH) {
            const unsigned char* alt = regfollow(top->node);
            if (alt != nullptr && alt[0] == BRANCH) {
                ctx->pos = top->pos;
                const unsigned char* after = regfollow(alt);
                if (after == nullptr || after[0] != BRANCH) {
                    stack->size--;  // the last alternative: nothing to come back for
                } else {
                    top->node = alt;
                }
                *nodep = alt + REGNODE;
                return true;
            }
        } else if (top->node[0] == STAR || top->node[0] == PLUS) {
            const char* at = regnextcount(ctx, top->node, top->pos, top->at);
            if (at != nullptr) {
                top->at = at;
                ctx->pos = at;
                *nodep = regfollow(top->node);
                return true;
            }
        }
        stack->size--;
    }
    return false;
}

// The match stands: the group marks the walk is in record their positions,
// innermost first and only into entries still empty, so a group inside a
// repetition reports its last iteration.
static void regrecord(regrunctx* ctx, std::size_t floor)
{
    regstack* stack = &ctx->stack;
    while (stack->size > floor) {
        const regframe* top = &stack->frames[--stack->size];
        unsigned char op = top->node[0];
        const char** entry = nullptr;
        if (op > OPEN && op < OPEN + REGNSUB) {
            entry = &ctx->begtab[op - OPEN];
        } else if (op > CLOSE && op < CLOSE + REGNSUB) {
            entry = &ctx->endtab[op - CLOSE];
        }
        if (entry != nullptr && *entry == nullptr) {
            *entry = top->pos;
        }
    }
}

int regwalk(regrunctx* ctx, const unsigned char* node)
{
    std::size_t floor = ctx->stack.size;
    for (;;) {
        regoutcome outcome = REGFAIL;
        if (!reginprogram(ctx, node)) {
            regcomplain(ctx, "corrupted pointers");
        } else if (!regstep(ctx)) {
            break;
        } else if (regmemoon(ctx) && !regenter(ctx, node, ctx->pos)) {
            regrefused(ctx);
        } else {
            outcome = regnode(ctx, &node);
        }
        if (outcome == REGEND) {
            regrecord(ctx, floor);
            return 1;
        }
        if (ctx->gaveup) {
            break;
        }
        if (outcome == REGFAIL) {
            regfailed(ctx);
            if (!regbacktrack(ctx, floor, &node)) {
                return 0;
            }
        }
    }
    ctx->stack.size = floor;
    return 0;
}
