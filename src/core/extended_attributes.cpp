#include "core/extended_attributes.h"

#include <algorithm>
#include <cstring>

ExtendedScreenState Extended;

void ResetExtendedAttributes(bool resetReplyMode) {
    const auto size = static_cast<std::size_t>(std::clamp(Screen.ScreenSize, 0, PlaneSize));
    // All zero bytes are the defaults of both.
    if (Extended.fieldsUsed) std::memset(static_cast<void*>(Extended.fields.data()), 0, size * sizeof(FieldAttributes));
    if (Extended.cellsUsed) std::memset(static_cast<void*>(Extended.cells.data()), 0, size * sizeof(CharacterAttributes));
    Extended.current = {};
    Extended.cellsUsed = false;
    Extended.fieldsUsed = false;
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

void FillCellAttributes(int p, int count) {
    if (!Extended.cellsUsed && Extended.current == CharacterAttributes{}) return;
    Extended.cellsUsed = true;
    std::fill_n(Extended.cells.begin() + p, count, Extended.current);
}

void ResetExtendedState() {
    Extended = ExtendedScreenState{};
}
