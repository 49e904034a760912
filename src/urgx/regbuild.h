// The compile context and the procedures of the two-pass pattern compiler.
#pragma once

#include <cstddef>
#include <cstdint>

// Flags the grammar procedures report; 0 means none.
constexpr int NONEMPTY = 1;  // always consumes at least one character
constexpr int ONECHAR = 2;   // a one-character atom, fit for STAR or PLUS
constexpr int REPSTART = 4;  // it, or one of its alternatives, begins with a piece under * or +

struct regbuildctx {
    const char* cursor;        // next pattern character to read
    std::int32_t nextgroup;    // number of the next group
    unsigned char* emitat;     // where the next program byte goes; scratch while sizing
    unsigned char scratch[3];  // the node every emit returns while sizing
    std::int32_t progsize;     // program bytes counted while sizing, stamp included
    std::int32_t longsets;     // sets counted while sizing that get a membership table
    const char* errtext;       // why the compile stopped, or null
};

// True during the sizing pass, which only counts bytes.
inline bool regsizing(const regbuildctx* ctx)
{
    return ctx->emitat == ctx->scratch;
}

// The error hook: keeps the text in the context and shows nothing.
void regcomplain(regbuildctx* ctx, const char* text);

unsigned char* regemitnode(regbuildctx* ctx, unsigned char op);
void regemitbyte(regbuildctx* ctx, unsigned char byte);
void regemitbytes(regbuildctx* ctx, const char* text, std::size_t len);
void regemitrange(regbuildctx* ctx, int lo, int hi);
void regputbefore(regbuildctx* ctx, unsigned char op, unsigned char* operand);
void regchainto(regbuildctx* ctx, unsigned char* node, unsigned char* target);
void regchaininner(regbuildctx* ctx, unsigned char* node, unsigned char* target);

// Grammar procedures: each returns the first node of what it parsed, or null
// after regcomplain, and reports its flags through flagp.
unsigned char* regalt(regbuildctx* ctx, bool group, int* flagp);
unsigned char* regseq(regbuildctx* ctx, int* flagp);
unsigned char* regrep(regbuildctx* ctx, int* flagp);
unsigned char* regunit(regbuildctx* ctx, int* flagp);
