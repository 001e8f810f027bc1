// What each byte of the screen, the keyboard and the clipboard stands for:
// ISO 8859-1 unless the host code page in force says otherwise (the euro
// pages put the euro sign and its neighbours of ISO 8859-15 on some bytes).
#pragma once

#include <array>
#include <cstdint>

namespace plat {

using CharacterTable = std::array<char16_t, 256>;

// Byte n stands for code point n.
const CharacterTable& Latin1Characters();
void SetScreenCharacters(const CharacterTable& table);
const CharacterTable& ScreenCharacters();
char16_t ScreenCharacter(std::uint8_t byte);
// The byte that stands for the character, or -1 when none does.
int ScreenByte(char32_t character);

} // namespace plat
