// The compiled pattern record, the opcodes of its node program, and the
// compile and match entry points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Entry 0 is the whole match, entries 1 to 9 the groups.
constexpr int REGNSUB = 10;

// First byte of every program; regexec refuses a record without it.
constexpr unsigned char REGSTAMP = 0x9C;

// Largest program, stamp included: every next offset must fit in 15 bits.
constexpr std::int32_t REGMAXPROG = 32766;

// Opcodes. A node is the opcode, a 15-bit next offset (high byte first) and,
// for some opcodes, an operand directly behind.
constexpr unsigned char END = 0;      // the match succeeds
constexpr unsigned char BOL = 1;      // empty, at the subject's first position
constexpr unsigned char EOL = 2;      // empty, at the subject's end
constexpr unsigned char ANY = 3;      // any one character
constexpr unsigned char ANYOF = 4;    // one character of the NUL-terminated set
constexpr unsigned char ANYBUT = 5;   // one character not in the set
constexpr unsigned char BRANCH = 6;   // its chain; further BRANCHes reached by next are the other choices
constexpr unsigned char BACK = 7;     // empty; its next offset points backwards
constexpr unsigned char EXACTLY = 8;  // the NUL-terminated string
constexpr unsigned char NOTHING = 9;  // empty
constexpr unsigned char STAR = 10;    // its one-character operand node, 0 or more times
constexpr unsigned char PLUS = 11;    // its one-character operand node, 1 or more times
constexpr unsigned char OPEN = 20;    // OPEN+n: empty, records where group n begins
constexpr unsigned char CLOSE = 30;   // CLOSE+n: empty, records where group n ends

constexpr int REGNODE = 3;  // bytes of a node before its operand

struct regsetbits;

struct regexp {
    const char* subbeg[REGNSUB];
    const char* subend[REGNSUB];
    unsigned char firstch;   // every match begins with it; 0 when unknown
    unsigned char anchored;  // 1 when every match begins at the subject's start
    const char* mustlit;     // a literal every match contains (inside the program), or null
    std::int32_t mustlen;
    std::int32_t proglen;  // program bytes, stamp included
    // Membership tables of the sets too long to scan at every step, and for
    // each program byte the table of the set node that begins there
    // (REGNOSET elsewhere); both null when the program has no such set.
    const std::uint16_t* setslot;
    const regsetbits* settab;
};

// The node program lies behind the fields, in the same heap block (and
// behind it the set tables, when there are any).
inline unsigned char* regprogbytes(regexp* prog)
{
    return reinterpret_cast<unsigned char*>(prog + 1);
}

inline const unsigned char* regprogbytes(const regexp* prog)
{
    return reinterpret_cast<const unsigned char*>(prog + 1);
}

// The node that node points at, or null when it has none.
inline const unsigned char* regfollow(const unsigned char* node)
{
    int offset = ((node[1] & 0x7F) << 8) | node[2];
    if (offset == 0) {
        return nullptr;
    }
    return node[0] == BACK ? node - offset : node + offset;
}

inline unsigned char* regfollow(unsigned char* node)
{
    return const_cast<unsigned char*>(regfollow(const_cast<const unsigned char*>(node)));
}

// The node that follows node in the program's layout: nodes lie end to end,
// a STAR or PLUS operand being the node right behind it.
inline const unsigned char* reglayoutnext(const unsigned char* node)
{
    const unsigned char* operand = node + REGNODE;
    if (node[0] != EXACTLY && node[0] != ANYOF && node[0] != ANYBUT) {
        return operand;
    }
    return operand + std::strlen(reinterpret_cast<const char*>(operand)) + 1;
}

// Compiles a NUL-terminated pattern into a record the caller releases with
// free(); null when the pattern is null or rejected, or memory is short.
regexp* regcomp(const char* pattern);

// 1 when prog matches somewhere in subject, with subbeg/subend describing the
// match; 0 when it does not, when the search gives up, or on bad arguments.
int regexec(regexp* prog, const char* subject);

// regcomp that also hands back the text of the error that rejected the
// pattern (null on success) and can take the record's memory from take
// instead of malloc (it must return memory that free() releases).
regexp* regcomp_report(const char* pattern, const char** errtext, void* (*take)(std::size_t) = nullptr);

// regexec that also hands back the text of the refusal, of a failed
// consistency check or of the bound that stopped the search; null when the
// search ran its course.
int regexec_report(regexp* prog, const char* subject, const char** errtext);
