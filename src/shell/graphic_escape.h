// The line-drawing and APL character set that the graphic escape reaches:
// box pieces are drawn as lines on the cell, the other symbols as their
// Unicode characters.
#pragma once

#include <cstdint>

enum BoxArm : std::uint8_t { ArmUp = 1, ArmDown = 2, ArmLeft = 4, ArmRight = 8 };

struct EscapedGlyph {
    std::uint8_t arms = 0;     // box lines from the cell's centre, 0 for a symbol
    char32_t character = U' '; // the symbol, or the box piece's Unicode form
};

// The glyph of a code of the set; a blank for a code it lacks.
EscapedGlyph EscapedGlyphOf(std::uint8_t code);
