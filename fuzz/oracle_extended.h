// The oracle's model of the extended data stream: the character attributes
// of every cell (SA, GE), the extended attributes of every field (SFE, MF),
// the attributes SA has set for the rest of a write, and the reply mode of
// Read Buffer (Set Reply Mode). Plain data; the steps that change it are
// OracleScreen's, in oracle_extended.cpp.
#pragma once

#include "core/extended_attributes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace fuzz {

// Cells and fields hold the same attributes as the program's: only how
// they change is modelled here, apart from the program.
using OracleCell = CharacterAttributes;
using OracleField = FieldAttributes;

struct OracleExtended {
    bool orders = false; // the terminal takes SA, SFE and MF
    // Room for the largest screen; the first 'size' (OracleScreen's) count.
    std::vector<OracleCell> cells;
    std::vector<OracleField> fields;
    OracleCell current;           // what SA has set in the write being applied
    std::uint8_t replyMode = 0;   // 0 field, 1 extended field, 2 character
    std::vector<std::uint8_t> replyTypes; // character mode: the types reported, in order
    OracleCell announced;         // character mode: what the reply's SA orders have said
};

// SA's types: 41 highlighting, 42 foreground, 43 character set, 45
// background; 00 resets all four. False for any other type.
bool SetOracleCellAttribute(OracleCell& cell, std::uint8_t type, std::uint8_t value);
std::uint8_t OracleCellAttribute(const OracleCell& cell, std::uint8_t type);
// The types of SFE and MF but the field attribute C0: false for others.
bool SetOracleFieldAttribute(OracleField& field, std::uint8_t type, std::uint8_t value);

// The program's character attributes of the first 'size' cells and the
// extended attributes of its fields (all of them, also where no field
// starts: what stands there means nothing). Copied with memcpy: the
// sanitizer's memmove, which vector assignment of plain records reaches,
// moves one byte at a time. 'out' has room for the largest screen, made
// once (growing a vector of records builds each one); only the first
// 'size' records count.
template <typename T, std::size_t N>
void ReadProgramPlane(std::vector<T>& out, const std::array<T, N>& plane, int size) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (out.size() < N) out.resize(N);
    std::memcpy(static_cast<void*>(out.data()), plane.data(),
                static_cast<std::size_t>(size) * sizeof(T));
}
inline void ReadProgramCells(std::vector<OracleCell>& out, int size) {
    ReadProgramPlane(out, Extended.cells, size);
}
inline void ReadProgramFields(std::vector<OracleField>& out, int size) {
    ReadProgramPlane(out, Extended.fields, size);
}
inline const OracleField& ProgramField(int p) {
    return Extended.fields[static_cast<std::size_t>(p)];
}

} // namespace fuzz
