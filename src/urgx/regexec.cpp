// regexec: the search for a match's leftmost start, attempt by attempt.
#include "urgx/regexp.h"
#include "urgx/regmemo.h"
#include "urgx/regrun.h"
#include "urgx/regsets.h"

#include <cstdint>
#include <cstring>

static void regclear(regexp* prog)
{
    std::memset(prog->subbeg, 0, sizeof prog->subbeg);
    std::memset(prog->subend, 0, sizeof prog->subend);
}

// regattempt: whether the program matches a text that begins at start.
// Groups are recorded only by an attempt that succeeds, so the entries a
// failed attempt leaves are still null: only the first attempt clears them.
static int regattempt(regrunctx* ctx, regexp* prog, const char* start)
{
    if (!ctx->cleared) {
        regclear(prog);
        ctx->cleared = true;
    }
    ctx->pos = start;
    if (!regwalk(ctx, regprogbytes(prog) + 1)) {
        return 0;
    }
    prog->subbeg[0] = start;
    prog->subend[0] = ctx->pos;
    return 1;
}

// Adds the members of a set, from its table when it has one.
static void regaddset(const regexp* prog, const unsigned char* node, regsetbits* starts)
{
    const unsigned char* program = regprogbytes(prog);
    if (prog->setslot != nullptr && prog->setslot[node - program] != REGNOSET) {
        const regsetbits* table = &prog->settab[prog->setslot[node - program]];
        for (int w = 0; w < 4; w++) {
            starts->bits[w] |= table->bits[w];
        }
        return;
    }
    for (const unsigned char* c = node + REGNODE; *c != 0; c++) {
        regaddbyte(starts, *c);
    }
}

// Collects the bytes that can begin a match when every top-level
// alternative begins with a literal or a set; false when one may begin
// otherwise (then every position is a candidate).
static bool regstartbytes(const regexp* prog, regsetbits* starts)
{
    *starts = {};
    for (const unsigned char* branch = regprogbytes(prog) + 1; branch != nullptr && branch[0] == BRANCH;
         branch = regfollow(branch)) {
        const unsigned char* first = branch + REGNODE;
        if (first[0] == EXACTLY) {
            regaddbyte(starts, first[REGNODE]);
        } else if (first[0] == ANYOF) {
            regaddset(prog, first, starts);
        } else {
            return false;
        }
    }
    return true;
}

// Attempts at every start the hints leave open, leftmost first.
static int regsearch(regrunctx* ctx, regexp* prog, const char* subject)
{
    if (prog->anchored != 0) {
        return regattempt(ctx, prog, subject);
    }
    if (prog->firstch != 0) {
        for (const char* s = std::strchr(subject, prog->firstch); s != nullptr; s = std::strchr(s + 1, prog->firstch)) {
            if (regattempt(ctx, prog, s)) {
                return 1;
            }
            if (ctx->gaveup) {
                return 0;
            }
        }
        return 0;
    }
    regsetbits starts;
    bool filtered = regstartbytes(prog, &starts);
    for (const char* s = subject;; s++) {
        if (!filtered || reghasbyte(&starts, static_cast<unsigned char>(*s))) {
            if (regattempt(ctx, prog, s)) {
                return 1;
            }
            if (ctx->gaveup) {
                return 0;
            }
        }
        if (*s == '\0') {
            return 0;
        }
    }
}

// Sets up the context in regexec's frame; the stack's frames stay
// uninitialised until used, so an ordinary search costs no clearing.
static void regstart(regrunctx* ctx, regexp* prog, const char* subject, long memoafter, long succafter)
{
    ctx->subject = subject;
    ctx->begtab = prog->subbeg;
    ctx->endtab = prog->subend;
    ctx->end = nullptr;
    ctx->program = regprogbytes(prog);
    ctx->proglen = prog->proglen;
    ctx->setslot = prog->setslot;
    ctx->settab = prog->settab;
    ctx->steps = 0;
    ctx->failures = 0;
    ctx->refusals = 0;
    ctx->succafter = succafter;
    ctx->memoafter = memoafter;
    ctx->memoless = false;
    ctx->stack.frames = ctx->stack.inplace;
    ctx->stack.size = 0;
    ctx->stack.room = sizeof ctx->stack.inplace / sizeof ctx->stack.inplace[0];
    ctx->memo = {};
}

int regexec_run(regexp* prog, const char* subject, long memoafter, long succafter, const char** errtext)
{
    regrunctx ctx;
    ctx.gaveup = false;
    ctx.cleared = false;
    ctx.errtext = nullptr;
    int matched = 0;
    if (prog == nullptr || subject == nullptr) {
        regcomplain(&ctx, "NULL argument to regexec");
    } else if (regprogbytes(prog)[0] != REGSTAMP) {
        regcomplain(&ctx, "corrupted regexp");
    } else if (prog->mustlit == nullptr || std::strstr(subject, prog->mustlit) != nullptr) {
        regstart(&ctx, prog, subject, memoafter, succafter);
        matched = regsearch(&ctx, prog, subject);
        // The start filters may have skipped every start: the search failed
        // all the same, and its entries must not point into an older subject.
        if (!ctx.cleared) {
            regclear(prog);
        }
        if (ctx.stack.frames != ctx.stack.inplace) {
            regstackfree(&ctx.stack);
        }
        if (regmemoon(&ctx)) {
            regmemofree(&ctx.memo);
        }
    }
    if (errtext != nullptr) {
        *errtext = ctx.errtext;
    }
    return matched;
}

int regexec_report(regexp* prog, const char* subject, const char** errtext)
{
    return regexec_run(prog, subject, REGMEMOAFTER, REGSUCCAFTER, errtext);
}

int regexec(regexp* prog, const char* subject)
{
    return regexec_run(prog, subject, REGMEMOAFTER, REGSUCCAFTER, nullptr);
}
