// The membership tables that regcomp puts behind a program with long sets.
#include "urgx/regsets.h"

#include "urgx/regexp.h"

#include <cstring>

// Tables start at the first 8-byte boundary behind the program.
static std::size_t regsetstart(std::int32_t proglen)
{
    std::size_t end = sizeof(regexp) + static_cast<std::size_t>(proglen);
    return (end + alignof(regsetbits) - 1) / alignof(regsetbits) * alignof(regsetbits);
}

std::size_t regsetspace(std::int32_t count, std::int32_t proglen)
{
    if (count == 0) {
        return 0;
    }
    std::size_t tables = static_cast<std::size_t>(count) * sizeof(regsetbits);
    std::size_t slots = static_cast<std::size_t>(proglen) * sizeof(std::uint16_t);
    return regsetstart(proglen) - sizeof(regexp) - static_cast<std::size_t>(proglen) + tables + slots;
}

void regsettables(regexp* prog, std::int32_t count)
{
    prog->setslot = nullptr;
    prog->settab = nullptr;
    if (count == 0) {
        return;
    }
    auto* block = reinterpret_cast<unsigned char*>(prog);
    auto* tables = reinterpret_cast<regsetbits*>(block + regsetstart(prog->proglen));
    auto* slots = reinterpret_cast<std::uint16_t*>(tables + count);
    std::memset(tables, 0, static_cast<std::size_t>(count) * sizeof(regsetbits));
    std::memset(slots, 0xFF, static_cast<std::size_t>(prog->proglen) * sizeof(std::uint16_t));
    const unsigned char* program = regprogbytes(prog);
    std::uint16_t next = 0;
    for (const unsigned char* node = program + 1; node < program + prog->proglen; node = reglayoutnext(node)) {
        if (node[0] != ANYOF && node[0] != ANYBUT) {
            continue;
        }
        const unsigned char* members = node + REGNODE;
        if (std::strlen(reinterpret_cast<const char*>(members)) <= REGSETSCAN) {
            continue;
        }
        for (const unsigned char* c = members; *c != 0; c++) {
            regaddbyte(&tables[next], *c);
        }
        slots[node - program] = next++;
    }
    prog->setslot = slots;
    prog->settab = tables;
}
