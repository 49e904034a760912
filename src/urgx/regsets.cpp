// The membership tables that regcomp puts behind a program with long sets.
#include "urgx/regsets.h"

#include "urgx/regexp.h"

#include <cstring>

// Tables start at the first 8-byte boundary behind the program.
static std::size_t regsetstart(std::int32_t proglen)
{
    std::size_t end = sizeof(regexp) + static_cast<std::size_t>(proglen);
    // Rounds up: with an alignment of 8, an end of 61 gives 68 / 8 * 8 = 64, and 64 stays 64.
    return (end + alignof(regsetbits) - 1) / alignof(regsetbits) * alignof(regsetbits);
}

std::size_t regsetspace(std::int32_t count, std::int32_t proglen)
{
    if (count == 0) {
        return 0;
    }
    std::size_t tables = static_cast<std::size_t>(count) * sizeof(regsetbits);
    std::size_t slots = static_cast<std::size_t>(proglen) * sizeof(std::uint16_t);
    // Padding, then 32 bytes a table, then two bytes for each program byte: 2 sets in 100 bytes
    // take 64 + 200 plus padding.
    return regsetstart(proglen) - sizeof(regexp) - static_cast<std::size_t>(proglen) + tables + slots;
}

// Where the count tables go behind the program of prog (proglen set).
static regsetbits* regsetarea(regexp* prog, std::int32_t count)
{
    if (count == 0) {
        return nullptr;
    }
    return reinterpret_cast<regsetbits*>(reinterpret_cast<unsigned char*>(prog) + regsetstart(prog->proglen));
}

void regsetslots(regexp* prog, std::int32_t count)
{
    prog->setslot = nullptr;
    prog->settab = nullptr;
    // With both pointers null, reginset scans the members of every set.
    if (count == 0) {
        return;
    }
    regsetbits* tables = regsetarea(prog, count);
    auto* slots = reinterpret_cast<std::uint16_t*>(tables + count);
    // Two bytes of 0xFF make REGNOSET, so nodes that get no table below are already marked.
    std::memset(slots, 0xFF, static_cast<std::size_t>(prog->proglen) * sizeof(std::uint16_t));
    const unsigned char* program = regprogbytes(prog);
    std::uint16_t next = 0;
    for (const unsigned char* node = program + 1; node < program + prog->proglen; node = reglayoutnext(node)) {
        bool set = node[0] == ANYOF || node[0] == ANYBUT;
        // The same limit as in regset's count while sizing; count must cover every node that
        // passes, since next is not checked against it and the slots follow the last table.
        if (set && std::strlen(reinterpret_cast<const char*>(node + REGNODE)) > REGSETSCAN) {
            // Cleared first, because regaddbyte only turns bits on.
            tables[next] = {};
            for (const unsigned char* c = node + REGNODE; *c != 0; c++) {
                regaddbyte(&tables[next], *c);
            }
            slots[node - program] = next++;
        }
    }
    prog->setslot = slots;
    prog->settab = tables;
}
