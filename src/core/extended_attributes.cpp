#include "core/extended_attributes.h"

#include <algorithm>
#include <cstring>

ExtendedScreenState Extended;

void ResetExtendedAttributes(bool resetReplyMode) {
    const auto size = static_cast<std::size_t>(std::clamp(Screen.ScreenSize, 0, PlaneSize));
    // Field attributes count only at attribute positions, and every start of
    // a field resets its own: they need no clearing here. All zero bytes
    // are the defaults of the cells.
    const int from = std::min(Extended.cellsFrom, static_cast<int>(size));
    const int to = std::min(Extended.cellsTo, static_cast<int>(size));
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
    switch (static_cast<AttributeType>(type)) {
    case AttributeType::Highlighting:
        return cell.highlight;
    case AttributeType::Foreground:
        return cell.foreground;
    case AttributeType::CharacterSet:
        return cell.characterSet;
    case AttributeType::Background:
        return cell.background;
    default:
        return 0;
    }
}

void NoteCellAttributes(int p) {
    if (!Extended.cellsUsed || Extended.cellsFrom == Extended.cellsTo) {
        Extended.cellsFrom = p;
        Extended.cellsTo = p + 1;
    } else {
        Extended.cellsFrom = std::min(Extended.cellsFrom, p);
        Extended.cellsTo = std::max(Extended.cellsTo, p + 1);
    }
    Extended.cellsUsed = true;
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
    std::fill_n(Extended.cells.begin() + p, count, Extended.current);
    NoteCellAttributes(p);
    NoteCellAttributes(p + count - 1);
}

void ResetExtendedState() {
    Extended = ExtendedScreenState{};
}
