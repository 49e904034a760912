// The match context and the walker that runs a node program from one node.
#pragma once

// Bounds on one search, so that patterns that backtrack exponentially or
// recurse once per subject character end quickly and within the stack.
constexpr long REGSTEPS = 500000;   // loop steps and alternatives tried
constexpr int REGDEPTH = 6000;      // nested regwalk calls

struct regrunctx {
    const char* pos;        // current subject position
    const char* subject;    // the subject's first character, for BOL
    const char** begtab;    // subbeg of the record being run
    const char** endtab;    // subend of the record being run
    long stepsleft;         // steps before the search gives up
    int depthleft;          // recursion before the search gives up
    bool cleared;           // subbeg and subend cleared for this search
    const char* errtext;    // why the search stopped early, or null
};

// The error hook: keeps the text in the context and shows nothing.
void regcomplain(regrunctx* ctx, const char* text);

// True, for good, once the step budget is spent.
bool regexhausted(regrunctx* ctx);

// regwalk: runs the program from node at pos; 1 when it reaches END, with
// pos behind the matched text, 0 when it fails or a bound is reached.
int regwalk(regrunctx* ctx, const unsigned char* node);
