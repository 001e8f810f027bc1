// The built-in stroke font of graphics text: the lines of each character
// 0x20 to 0x7E, in units of a tenth of the character's width and height.
#pragma once

#include <cstdint>

inline constexpr int MaxGlyphLines = 16;

// One drawn line of a character, in units from its origin.
struct GlyphLine {
    std::int8_t x1, y1, x2, y2;
};
struct Glyph {
    GlyphLine lines[MaxGlyphLines];
    int count;
};

// The lines of a printable character in drawing order; nullptr outside
// 0x20 to 0x7E.
const Glyph* GlyphOf(std::uint8_t character);
