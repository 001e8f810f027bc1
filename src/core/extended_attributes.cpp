#include "core/extended_attributes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

ExtendedScreenState Extended;

void ResetExtendedAttributes(bool resetReplyMode) {
    // Field attributes count only at attribute positions, and every start of
    // a field resets its own: they need no clearing here. All zero bytes
    // are the defaults of the cells. The whole span, also past the end of a
    // screen that has just become smaller: the alternate size shows those
    // cells again.
    const int from = std::clamp(Extended.cellsFrom, 0, PlaneSize);
    const int to = std::clamp(Extended.cellsTo, from, PlaneSize);
    if (Extended.cellsUsed && from < to)
        std::memset(static_cast<void*>(Extended.cells.data() + from), 0,
                    static_cast<std::size_t>(to - from) * sizeof(CharacterAttributes));
    Extended.current = {};
    Extended.cellsUsed = false;
    Extended.cellsFrom = Extended.cellsTo = 0;
    if (resetReplyMode) {
        Extended.replyMode = ReplyMode::Field;
        Extended.replyTypeCount = 0;
    }
}

namespace {

struct CellMember {
    AttributeType type;
    std::uint8_t CharacterAttributes::*member;
};
constexpr CellMember CellMembers[] = {
    {AttributeType::Highlighting, &CharacterAttributes::highlight},
    {AttributeType::Foreground, &CharacterAttributes::foreground},
    {AttributeType::CharacterSet, &CharacterAttributes::characterSet},
    {AttributeType::Background, &CharacterAttributes::background},
};

const CellMember* CellMemberOf(std::uint8_t type) {
    for (const CellMember& m : CellMembers)
        if (static_cast<std::uint8_t>(m.type) == type) return &m;
    return nullptr;
}

} // namespace

// Switches rather than a search of the tables above: an SFE sets several
// pairs per field, and every SA one.
bool SetFieldAttribute(FieldAttributes& field, std::uint8_t type, std::uint8_t value) {
    switch (static_cast<AttributeType>(type)) {
    case AttributeType::Highlighting:
        field.highlight = value;
        return true;
    case AttributeType::Foreground:
        field.foreground = value;
        return true;
    case AttributeType::CharacterSet:
        field.characterSet = value;
        return true;
    case AttributeType::Background:
        field.background = value;
        return true;
    case AttributeType::Validation:
        field.validation = value & 0x07;
        return true;
    case AttributeType::Outlining:
        field.outline = value & 0x0F;
        return true;
    default:
        return false;
    }
}

bool SetCharacterAttribute(CharacterAttributes& cell, std::uint8_t type, std::uint8_t value) {
    switch (static_cast<AttributeType>(type)) {
    case AttributeType::AllCharacterAttributes:
        cell = {};
        return true;
    case AttributeType::Highlighting:
        cell.highlight = value;
        return true;
    case AttributeType::Foreground:
        cell.foreground = value;
        return true;
    case AttributeType::CharacterSet:
        cell.characterSet = value;
        return true;
    case AttributeType::Background:
        cell.background = value;
        return true;
    default:
        return false;
    }
}

std::uint8_t CharacterAttributeOf(const CharacterAttributes& cell, std::uint8_t type) {
    const CellMember* m = CellMemberOf(type);
    return m ? cell.*m->member : 0;
}

namespace {

// Cells from..to-1 may hold attributes of their own.
void NoteCellRange(int from, int to) {
    if (!Extended.cellsUsed || Extended.cellsFrom == Extended.cellsTo) {
        Extended.cellsFrom = from;
        Extended.cellsTo = to;
    } else {
        Extended.cellsFrom = std::min(Extended.cellsFrom, from);
        Extended.cellsTo = std::max(Extended.cellsTo, to);
    }
    Extended.cellsUsed = true;
}

} // namespace

void NoteCellAttributes(int p) {
    NoteCellRange(p, p + 1);
}

void NoteShiftedCells(int c, int e) {
    if (!Extended.cellsUsed) return;
    if (c <= e)
        NoteCellRange(c, e + 1);
    else
        NoteCellRange(0, Screen.ScreenSize);
}

void FillCellAttributes(int p, int count) {
    if (count <= 0) return;
    if (Extended.current == CharacterAttributes{}) {
        // Defaults are stored only where some cell may hold other attributes.
        if (!Extended.cellsUsed) return;
        const int from = std::max(p, Extended.cellsFrom);
        const int to = std::min(p + count, Extended.cellsTo);
        if (from < to)
            std::memset(static_cast<void*>(Extended.cells.data() + from), 0,
                        static_cast<std::size_t>(to - from) * sizeof(CharacterAttributes));
        return;
    }
    // The four bytes as one word, so that the fill runs in wide stores.
    static_assert(sizeof(CharacterAttributes) == sizeof(std::uint32_t));
    std::uint32_t word;
    std::memcpy(&word, &Extended.current, sizeof word);
    const std::uint64_t pair = word | std::uint64_t{word} << 32;
    auto* const cells = reinterpret_cast<unsigned char*>(Extended.cells.data() + p);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        std::memcpy(cells + 4 * i, &pair, sizeof pair);
        std::memcpy(cells + 4 * i + 8, &pair, sizeof pair);
    }
    for (; i < count; ++i)
        std::memcpy(cells + 4 * i, &word, sizeof word);
    NoteCellRange(p, p + count);
}

void ResetExtendedState() {
    // Member by member, as a fresh state, without a temporary of the whole
    // state built and copied. The cells are cleared as an erase clears them
    // (only their span holds any but the defaults, past the end of a smaller
    // screen too); the fields up to the last one an order gave attributes.
    ResetExtendedAttributes(true);
    const int fieldsTo = std::clamp(Extended.fieldsTo, 0, PlaneSize);
    std::memset(static_cast<void*>(Extended.fields.data()), 0,
                static_cast<std::size_t>(fieldsTo) * sizeof(FieldAttributes));
    Extended.fieldsTo = 0;
    Extended.replyTypes = {};
}
