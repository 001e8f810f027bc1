// How one cell of the 3270 screen looks: its colours and the lines drawn
// on it, from the field attribute, the field's extended attributes, the
// cell's own character attributes and the terminal model.
#pragma once

#include "core/extended_attributes.h"
#include "core/settings.h"

#include <cstdint>

// Lines drawn on a cell's edges (underscore and field outlining).
enum CellLine : std::uint8_t {
    LineUnder = 0x01,
    LineRight = 0x02,
    LineOver = 0x04,
    LineLeft = 0x08,
};

struct CellPaint {
    plat::Colour foreground = 0;
    plat::Colour background = 0;
    std::uint8_t lines = 0;
    bool blink = false; // the glyph comes and goes with the blink phase
    bool operator==(const CellPaint&) const = default;
};

// What the whole field contributes to each of its cells.
struct FieldPaint {
    int displayClass = 1;
    bool isProtected = false;
    FieldAttributes extended{};
};

// The colour of a host colour code (0xF0 to 0xF7); 'fallback' for any other.
plat::Colour HostColour(const ColourSet& colours, std::uint8_t code, plat::Colour fallback);

// The paint of a data cell of 'field' with the character attributes 'cell'.
// 'colour' selects the IBM-3279 rules; without it the display classes apply.
CellPaint PaintOf(const ColourSet& colours, bool colour, const FieldPaint& field,
                  const CharacterAttributes& cell);

// The paint of an attribute position: a blank on the screen's background.
CellPaint AttributePaint(const ColourSet& colours);
