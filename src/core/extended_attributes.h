// The extended attributes of the 3270 data stream: the character attributes
// of every cell (set by SA), the extended attributes of every field (set by
// SFE and MF, kept at the field's attribute position), and the reply mode
// the host chose for its reads.
#pragma once

#include "core/screen_model.h"

#include <array>
#include <cstdint>

// Attribute types of SFE, MF and SA pairs.
enum class AttributeType : std::uint8_t {
    AllCharacterAttributes = 0x00, // SA only: back to the field's attributes
    Highlighting = 0x41,
    Foreground = 0x42,
    CharacterSet = 0x43,
    Background = 0x45,
    FieldAttribute = 0xC0,
    Validation = 0xC1,
    Outlining = 0xC2,
};

// Highlighting values.
inline constexpr std::uint8_t HighlightDefault = 0x00, HighlightNormal = 0xF0,
                              HighlightBlink = 0xF1, HighlightReverse = 0xF2,
                              HighlightUnderscore = 0xF4, HighlightIntensify = 0xF8;
// Character set of the graphic escape: the line-drawing and APL set.
inline constexpr std::uint8_t CharacterSetApl = 0xF1;
// Field validation bits.
inline constexpr std::uint8_t ValidationMandatoryFill = 0x04, ValidationMandatoryEntry = 0x02,
                              ValidationTrigger = 0x01;
// Field outlining bits.
inline constexpr std::uint8_t OutlineUnder = 0x01, OutlineRight = 0x02, OutlineOver = 0x04,
                              OutlineLeft = 0x08;

// What SA sets for the characters that follow; 0 everywhere means "as the field".
struct alignas(4) CharacterAttributes {
    std::uint8_t highlight = 0;
    std::uint8_t foreground = 0;
    std::uint8_t background = 0;
    std::uint8_t characterSet = 0;
    bool operator==(const CharacterAttributes&) const = default;
};

struct FieldAttributes {
    std::uint8_t highlight = 0;
    std::uint8_t foreground = 0;
    std::uint8_t background = 0;
    std::uint8_t characterSet = 0;
    std::uint8_t validation = 0;
    std::uint8_t outline = 0;
    bool operator==(const FieldAttributes&) const = default;
};

enum class ReplyMode : std::uint8_t { Field = 0x00, ExtendedField = 0x01, Character = 0x02 };

inline constexpr int MaxReplyTypes = 8;

struct ExtendedScreenState {
    std::array<CharacterAttributes, PlaneSize> cells{};
    // Meaningful at attribute positions only: each start of a field resets its own.
    std::array<FieldAttributes, PlaneSize> fields{};
    // Fields from here on hold the defaults (until the next reset).
    int fieldsTo = 0;
    // The SA attributes of the write being interpreted.
    CharacterAttributes current{};
    // Some cell carries character attributes (until the next reset): a
    // screen without SA or GE resets and stores none.
    bool cellsUsed = false;
    // Cells outside [cellsFrom, cellsTo) hold the default attributes.
    int cellsFrom = 0, cellsTo = 0;
    ReplyMode replyMode = ReplyMode::Field;
    // The character attribute types that character mode reports, in the host's order.
    std::array<std::uint8_t, MaxReplyTypes> replyTypes{};
    int replyTypeCount = 0;
};
extern ExtendedScreenState Extended;

// Erase/Write, Clear and Erase/Reset: every cell and field back to default.
// The reply mode stays; 'resetReplyMode' also returns it to field mode.
void ResetExtendedAttributes(bool resetReplyMode);

// The field at 'at' is given attributes (an SFE or MF).
inline void NoteFieldAttributes(int at) {
    if (at >= Extended.fieldsTo) Extended.fieldsTo = at + 1;
}

// Sets one attribute of a field; false for a type that fields do not carry
// (the field attribute C0 is the caller's, as it lives in the attribute plane).
bool SetFieldAttribute(FieldAttributes& field, std::uint8_t type, std::uint8_t value);
// Sets one character attribute (type 00 resets them all); false for a type
// that characters do not carry.
bool SetCharacterAttribute(CharacterAttributes& cell, std::uint8_t type, std::uint8_t value);

// The attribute of 'type' of a cell or field as a byte (0 for none).
std::uint8_t CharacterAttributeOf(const CharacterAttributes& cell, std::uint8_t type);

// The current SA state into 'count' cells from p: the data of a write.
void FillCellAttributes(int p, int count);

// The cell attributes the host's data takes at p: the current SA state.
inline void StoreCellAttributes(int p) {
    if (!Extended.cellsUsed && Extended.current == CharacterAttributes{}) return;
    FillCellAttributes(p, 1);
}

// Cell p is given attributes of its own (a character of the GE set).
void NoteCellAttributes(int p);

// The keyboard's edits: a shifted character takes its attributes along, a
// typed one takes the field's (none of its own).
inline void MoveCellAttributes(int to, int from) {
    if (!Extended.cellsUsed) return;
    const CharacterAttributes moved = Extended.cells[static_cast<std::size_t>(from)];
    Extended.cells[static_cast<std::size_t>(to)] = moved;
    // A shift may carry attributes past the cells the next erase clears.
    if (moved != CharacterAttributes{}) NoteCellAttributes(to);
}
// The keyboard shifted the cells c..e (past the end of the screen and on
// from 0 when e < c) by one: they stay within the cells the next erase clears.
void NoteShiftedCells(int c, int e);
inline void ClearCellAttributes(int p) {
    if (Extended.cellsUsed) Extended.cells[static_cast<std::size_t>(p)] = {};
}

void ResetExtendedState(); // fresh state for a new run (and for each test)
