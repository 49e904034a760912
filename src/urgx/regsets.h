// Sets as 256-bit tables: the type, its operations and the tables that
// regcomp keeps beside a program whose sets are too long to scan.
#pragma once

#include <cstddef>
#include <cstdint>

struct regexp;

// Sets with more member bytes than this get a table; shorter ones are
// scanned, which is as fast for them.
constexpr std::int32_t REGSETSCAN = 16;

// The setslot entry of a program byte where no tabled set begins.
constexpr std::uint16_t REGNOSET = 0xFFFF;

// Bit c stands for the byte value c.
struct regsetbits {
    std::uint64_t bits[4];
};

inline void regaddbyte(regsetbits* set, unsigned char c)
{
    set->bits[c >> 6] |= std::uint64_t{1} << (c & 63);
}

// Adds the byte values lo to hi, a word at a time.
inline void regaddrange(regsetbits* set, unsigned lo, unsigned hi)
{
    for (unsigned w = lo / 64; w <= hi / 64; w++) {
        unsigned from = w == lo / 64 ? lo % 64 : 0;
        unsigned to = w == hi / 64 ? hi % 64 : 63;
        set->bits[w] |= (~std::uint64_t{0} >> (63 - to)) & (~std::uint64_t{0} << from);
    }
}

inline bool reghasbyte(const regsetbits* set, unsigned char c)
{
    return (set->bits[c >> 6] >> (c & 63) & 1) != 0;
}

// Bytes the tables of count sets take behind a program of proglen bytes,
// alignment included; 0 for no set.
std::size_t regsetspace(std::int32_t count, std::int32_t proglen);

// Where the count tables go behind the program of prog (proglen set), or
// null for none; the compiler fills them while emitting.
regsetbits* regsetarea(regexp* prog, std::int32_t count);

// Points each long set node of the program at its table, in the order of
// the sets, and prog at the tables; without sets leaves both pointers null.
void regsetslots(regexp* prog, std::int32_t count);
