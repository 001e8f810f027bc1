// The oracle's model of the extended data stream: the character attributes
// of every cell (SA, GE), the extended attributes of every field (SFE, MF),
// the attributes SA has set for the rest of a write, and the reply mode of
// Read Buffer (Set Reply Mode). Plain data; the steps that change it are
// OracleScreen's, in oracle_extended.cpp.
#pragma once

#include "core/extended_attributes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fuzz {

// A cell's character attributes: 0 everywhere is "as its field".
struct OracleCell {
    std::uint8_t highlight = 0;
    std::uint8_t foreground = 0;
    std::uint8_t background = 0;
    std::uint8_t characterSet = 0;
    bool operator==(const OracleCell&) const = default;
};

// A field's extended attributes, meaningful at its attribute position.
struct OracleField {
    std::uint8_t highlight = 0;
    std::uint8_t foreground = 0;
    std::uint8_t background = 0;
    std::uint8_t characterSet = 0;
    std::uint8_t validation = 0;
    std::uint8_t outline = 0;
    bool operator==(const OracleField&) const = default;
};

struct OracleExtended {
    bool orders = false; // the terminal takes SA, SFE and MF
    std::vector<OracleCell> cells;
    std::vector<OracleField> fields;
    OracleCell current;           // what SA has set in the write being applied
    std::uint8_t replyMode = 0;   // 0 field, 1 extended field, 2 character
    std::vector<std::uint8_t> replyTypes; // character mode: the types reported, in order
    OracleCell announced;         // character mode: what the reply's SA orders have said
};

// SA's types: 41 highlighting, 42 foreground, 43 character set, 45
// background; 00 resets all four. False for any other type.
bool SetCellAttribute(OracleCell& cell, std::uint8_t type, std::uint8_t value);
std::uint8_t CellAttribute(const OracleCell& cell, std::uint8_t type);
// The types of SFE and MF but the field attribute C0: false for others.
bool SetFieldAttribute(OracleField& field, std::uint8_t type, std::uint8_t value);

// The program's character attributes of the first 'size' cells and the
// extended attributes of its fields: the only places that know how the
// program stores them. A cell or field there is the same bytes in the same
// order, so they copy as a block.
static_assert(sizeof(CharacterAttributes) == sizeof(OracleCell) &&
              offsetof(CharacterAttributes, highlight) == offsetof(OracleCell, highlight) &&
              offsetof(CharacterAttributes, foreground) == offsetof(OracleCell, foreground) &&
              offsetof(CharacterAttributes, background) == offsetof(OracleCell, background) &&
              offsetof(CharacterAttributes, characterSet) == offsetof(OracleCell, characterSet));
inline void ReadProgramCells(std::vector<OracleCell>& out, int size) {
    out.resize(static_cast<std::size_t>(size));
    std::memcpy(static_cast<void*>(out.data()), Extended.cells.data(),
                static_cast<std::size_t>(size) * sizeof(OracleCell));
}
static_assert(sizeof(FieldAttributes) == sizeof(OracleField) &&
              offsetof(FieldAttributes, highlight) == offsetof(OracleField, highlight) &&
              offsetof(FieldAttributes, foreground) == offsetof(OracleField, foreground) &&
              offsetof(FieldAttributes, background) == offsetof(OracleField, background) &&
              offsetof(FieldAttributes, characterSet) == offsetof(OracleField, characterSet) &&
              offsetof(FieldAttributes, validation) == offsetof(OracleField, validation) &&
              offsetof(FieldAttributes, outline) == offsetof(OracleField, outline));
// All of them, also where no field starts (what stands there means nothing).
inline void ReadProgramFields(std::vector<OracleField>& out, int size) {
    out.resize(static_cast<std::size_t>(size));
    std::memcpy(static_cast<void*>(out.data()), Extended.fields.data(),
                static_cast<std::size_t>(size) * sizeof(OracleField));
}
inline OracleField ProgramField(int p) {
    const FieldAttributes& f = Extended.fields[static_cast<std::size_t>(p)];
    return {f.highlight, f.foreground, f.background, f.characterSet, f.validation, f.outline};
}

} // namespace fuzz
