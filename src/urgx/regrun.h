// The match context: the backtracking machine's stack of open choices, its
// memory of the states already entered, and the safety nets of a search.
#pragma once

#include <cstddef>
#include <cstdint>

struct regexp;
struct regsetbits;

// Whether the program succeeds from a node at a position depends on nothing
// else, and a state entered twice in one search was entered the first time
// by a walk that has failed since (a walk cannot come back to a state it is
// still in without consuming a character). So once REGMEMOAFTER states have
// failed in a search it remembers every state it enters, a bit per node
// byte and subject position, and fails at once on entering one again (a
// search that rarely fails never pays for that). On a subject that fits a
// 64-bit word (a title), once REGSUCCAFTER more states have failed or been
// turned away, the search also works out, word by word, the positions from
// which each node can succeed, and enters no other state: the walk then
// goes straight to the match the backtracking finds.
constexpr long REGMEMOAFTER = 4;
constexpr long REGSUCCAFTER = 8;
constexpr long REGMEMOSTEPS = 100000;

// Safety nets, out of reach for titles (63 bytes): a memo of up to
// REGMEMOBYTES (a 32,766-byte program on a 63-byte title needs 0.8 MB), a
// stack of up to REGFRAMES frames (a frame is a state that the walk is in,
// and there are fewer than 32,766 / 3 nodes times 64 positions of them),
// and REGSTEPS steps for a search that could not have its memo (longer
// subjects only: a memo for a title always fits).
constexpr std::size_t REGMEMOBYTES = std::size_t{64} << 20;
constexpr std::size_t REGFRAMES = std::size_t{1} << 20;
constexpr long REGSTEPS = 500000 + REGMEMOSTEPS;

// A choice, count or group mark that the walk has entered and not left:
// a BRANCH whose alternative is being tried, a STAR or PLUS trying a count,
// or an OPEN or CLOSE waiting for the match to record its position.
struct regframe {
    const unsigned char* node;
    const char* pos;  // where the choice or count began; the position to record
    const char* at;   // STAR and PLUS: where the count being tried ends
};

struct regstack {
    regframe* frames;
    std::size_t size;
    std::size_t room;
    regframe inplace[32];  // enough for ordinary patterns without the heap
};

// Per node byte, rows of one bit per subject position.
struct regmemo {
    std::uint64_t* entered;   // states entered in this search
    std::uint64_t* runs;      // nodes that consume: positions where they match
    std::uint64_t* ready;     // one bit per node byte: its runs row is filled
    std::uint64_t* succeeds;  // titles: positions from which the walk succeeds, or null
    std::uint64_t* succrows;  // titles: room for the succeeds rows
    std::uint64_t* bytes;     // while working out succeeds: for each byte value, where it is
    std::size_t words;        // words in a row
};

struct regrunctx {
    const char* pos;      // current subject position
    const char* subject;  // the subject's first character, for BOL
    const char** begtab;  // subbeg of the record being run
    const char** endtab;  // subend of the record being run
    const char* end;      // the subject's terminating NUL, found when the memo starts
    const unsigned char* program;
    std::int32_t proglen;
    const std::uint16_t* setslot;  // the record's set tables, or null
    const regsetbits* settab;
    long steps;           // steps taken in this search without a memo
    long failures;        // states failed in this search
    long memoafter;       // failures before the memo starts
    long refusals;        // states failed or turned away since the memo started
    long succafter;       // refusals before a title's succeeds rows
    bool memoless;        // the memo could not be had: REGSTEPS applies
    bool gaveup;          // a safety net ended the search
    bool cleared;         // subbeg and subend cleared for this search
    const char* errtext;  // why the search stopped early, or null
    regstack stack;
    regmemo memo;
};

// The error hook: keeps the text in the context and shows nothing.
void regcomplain(regrunctx* ctx, const char* text);

// Ends the search for good with "match too complex".
void reggiveup(regrunctx* ctx);

// regwalk: runs the program from node at pos; 1 when it reaches END, with
// pos behind the matched text and the groups recorded, 0 when it fails or
// the search gives up.
int regwalk(regrunctx* ctx, const unsigned char* node);

// regrepeat: how often in a row the one-character node matches from pos.
std::size_t regrepeat(regrunctx* ctx, const unsigned char* node);

// Whether c, never NUL, is a member of the set of the ANYOF or ANYBUT node.
bool reginset(const regrunctx* ctx, const unsigned char* node, unsigned char c);

// Pushes a frame; false, with the search given up, when the stack is full.
bool reggrow(regrunctx* ctx);
inline bool regpush(regrunctx* ctx, const unsigned char* node, const char* pos, const char* at)
{
    regstack* stack = &ctx->stack;
    if (stack->size == stack->room && !reggrow(ctx)) {
        return false;
    }
    stack->frames[stack->size++] = {node, pos, at};
    return true;
}
void regstackfree(regstack* stack);

inline bool regmemoon(const regrunctx* ctx)
{
    return ctx->memo.entered != nullptr;
}

// The search with the starts of the memo and of the succeeds rows as
// parameters: tests compare them from the first step with the defaults.
int regexec_run(regexp* prog, const char* subject, long memoafter, long succafter, const char** errtext);
