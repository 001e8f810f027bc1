// The transparent text view: shown lines are drawn once they are about to
// be seen (before graphics, and at the end of a write).
#pragma once

#include <cstddef>
#include <cstdint>

void DrawTransparentText();

// The display line of transparent text: blanked; shown, while text is
// displayed; shown and blanked once full, before the next character.
void BlankDisplayLine();
void ShowDisplayLine();
void WrapFullLine(int columns);
// One character into the display line.
void StoreCharacter(std::uint8_t byte);
// The run of printable characters (0x20 and up, the top bit ignored) from
// 'at' into the display line, and while a job runs into the print file
// as well; returns the first byte that is none, or 'end'.
const std::uint8_t* PutTextRun(const std::uint8_t* at, const std::uint8_t* end, int columns);
