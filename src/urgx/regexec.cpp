// regexec: the search for a match's leftmost start, attempt by attempt.
#include "urgx/regexp.h"
#include "urgx/regrun.h"

#include <cstdint>
#include <cstring>

static void regclear(regexp* prog)
{
    for (int i = 0; i < REGNSUB; i++) {
        prog->subbeg[i] = nullptr;
        prog->subend[i] = nullptr;
    }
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

// The bytes that can begin a match, as a bit set.
struct regstarts {
    std::uint64_t bits[4];
};

static void regaddstart(regstarts* starts, unsigned char c)
{
    starts->bits[c >> 6] |= std::uint64_t{1} << (c & 63);
}

static bool regcanstart(const regstarts* starts, unsigned char c)
{
    return (starts->bits[c >> 6] >> (c & 63) & 1) != 0;
}

// Collects the bytes that can begin a match when every top-level
// alternative begins with a literal or a set; false when one may begin
// otherwise (then every position is a candidate).
static bool regstartbytes(const unsigned char* program, regstarts* starts)
{
    *starts = {};
    for (const unsigned char* branch = program + 1; branch != nullptr && branch[0] == BRANCH;
         branch = regfollow(branch)) {
        const unsigned char* first = branch + REGNODE;
        if (first[0] != EXACTLY && first[0] != ANYOF) {
            return false;
        }
        for (const unsigned char* c = first + REGNODE; *c != 0; c++) {
            regaddstart(starts, *c);
            if (first[0] == EXACTLY) {
                break;
            }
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
            if (regexhausted(ctx)) {
                return 0;
            }
        }
        return 0;
    }
    regstarts starts;
    bool filtered = regstartbytes(regprogbytes(prog), &starts);
    for (const char* s = subject;; s++) {
        if (!filtered || regcanstart(&starts, static_cast<unsigned char>(*s))) {
            if (regattempt(ctx, prog, s)) {
                return 1;
            }
            if (regexhausted(ctx)) {
                return 0;
            }
        }
        if (*s == '\0') {
            return 0;
        }
    }
}

int regexec_report(regexp* prog, const char* subject, const char** errtext)
{
    regrunctx ctx{};
    int matched = 0;
    if (prog == nullptr || subject == nullptr) {
        regcomplain(&ctx, "NULL argument to regexec");
    } else if (regprogbytes(prog)[0] != REGSTAMP) {
        regcomplain(&ctx, "corrupted regexp");
    } else if (prog->mustlit == nullptr || std::strstr(subject, prog->mustlit) != nullptr) {
        ctx.subject = subject;
        ctx.begtab = prog->subbeg;
        ctx.endtab = prog->subend;
        ctx.stepsleft = REGSTEPS;
        ctx.depthleft = REGDEPTH;
        matched = regsearch(&ctx, prog, subject);
    }
    if (errtext != nullptr) {
        *errtext = ctx.errtext;
    }
    return matched;
}

int regexec(regexp* prog, const char* subject)
{
    return regexec_report(prog, subject, nullptr);
}
