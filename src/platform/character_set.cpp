/*
 * Translates bytes to characters through one process-wide table, and characters back through that
 * table plus a map of the exceptions. SetScreenCharacters replaces both together, which keeps the
 * two directions in step.
 */
#include "platform/character_set.h"

#include <unordered_map>

namespace plat {

namespace {

CharacterTable MakeLatin1() {
    CharacterTable table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<char16_t>(i);
    return table;
}

struct ScreenCharacterState {
    CharacterTable characters = MakeLatin1();
    // Only the characters that do not stand on their own byte.
    std::unordered_map<char32_t, std::uint8_t> moved;
};

ScreenCharacterState& State() {
    static ScreenCharacterState state;
    return state;
}

} // namespace

const CharacterTable& Latin1Characters() {
    static const CharacterTable table = MakeLatin1();
    return table;
}

void SetScreenCharacters(const CharacterTable& table) {
    ScreenCharacterState& state = State();
    if (state.characters == table) return; // the moved characters follow from the table
    state.characters = table;
    state.moved.clear();
    // With the euro sign on byte 0xA4, moved[0x20AC] becomes 0xA4. If two bytes carry the same
    // moved character, the higher byte wins.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i] != i) state.moved[table[i]] = static_cast<std::uint8_t>(i);
}

// The reference is to the live table, so its contents change with the next SetScreenCharacters.
const CharacterTable& ScreenCharacters() {
    return State().characters;
}

char16_t ScreenCharacter(std::uint8_t byte) {
    return State().characters[byte];
}

int ScreenByte(char32_t character) {
    const ScreenCharacterState& state = State();
    // A character below 256 may have lost its byte: with the euro sign on 0xA4, U+00A4 fails this
    // test and gives -1 unless another byte carries it.
    if (character < 256 && state.characters[character] == character)
        return static_cast<int>(character);
    const auto found = state.moved.find(character);
    return found == state.moved.end() ? -1 : found->second;
}

} // namespace plat
