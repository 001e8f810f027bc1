// The built-in stroke font of graphics text: for each character 0x20 to
// 0x7E a string of pairs, a count 1 to 8 and a direction letter (drawing or
// moving), in units of a tenth of the character's width and height.
#pragma once

#include <cstdint>

// The strokes of a printable character; nullptr outside 0x20 to 0x7E.
const char* StrokesOf(std::uint8_t character);

struct StrokeDirection {
    int dx, dy;
    bool draws;
};
// The step of a direction letter; letters without a direction move nothing.
StrokeDirection StrokeDirectionOf(char letter);
