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

inline bool reghasbyte(const regsetbits* set, unsigned char c)
{
    return (set->bits[c >> 6] >> (c & 63) & 1) != 0;
}

// Bytes the tables of count sets take behind a program of proglen bytes,
// alignment included; 0 for no set.
std::size_t regsetspace(std::int32_t count, std::int32_t proglen);

// Fills a table for each long set node of the program, from its members,
// points the node at it and prog at the tables; without sets leaves both
// pointers null.
void regsetslots(regexp* prog, std::int32_t count);
