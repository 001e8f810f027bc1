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
// 'start' into the display line, and while a job runs into the print file
// as well; returns the index of the first byte that is none, or 'length'.
std::size_t PutTextRun(const std::uint8_t* data, std::size_t start, std::size_t length,
                       int columns);
