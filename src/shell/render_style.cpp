/*
 * Works out a cell's colours, edge lines and blinking from its own attributes, its field's and the
 * user's colour set. PaintOf settles the colours first and applies the highlight last, so reverse
 * swaps the final pair. Attribute positions bypass all this and get AttributePaint.
 */
#include "shell/render_style.h"

#include "shell/render_cells.h"

#include <utility>

namespace {

// The 3279 base colours: by protection and intensity.
plat::Colour BaseColour(const ColourSet& c, bool isProtected, bool intensified) {
    if (isProtected) return intensified ? c.white : c.blue;
    return intensified ? c.red : c.green;
}

std::uint8_t Either(std::uint8_t own, std::uint8_t field) {
    // Zero means not set, so each attribute falls back to the field's separately.
    return own != 0 ? own : field;
}

} // namespace

namespace {

// The host's colour codes F0 to F7; neutral (F0) is drawn as white.
constexpr plat::Colour ColourSet::*HostColours[] = {
    &ColourSet::white, &ColourSet::blue,      &ColourSet::red,    &ColourSet::pink,
    &ColourSet::green, &ColourSet::turquoise, &ColourSet::yellow, &ColourSet::white,
};

} // namespace

plat::Colour HostColour(const ColourSet& c, std::uint8_t code, plat::Colour fallback) {
    // Keeps the index within the eight entries: 0xF2 picks entry 2, red, while an unset 0 gives
    // the fallback.
    if (code < 0xF0 || code > 0xF7) return fallback;
    return c.*HostColours[code - 0xF0];
}

CellPaint PaintOf(const ColourSet& colours, bool colour, const FieldPaint& field,
                  const CharacterAttributes& cell) {
    const std::uint8_t highlight = Either(cell.highlight, field.extended.highlight);
    const bool intensify = highlight == HighlightIntensify;
    const bool intensified = field.displayClass == 2 || field.displayClass == 4 || intensify;
    CellPaint paint;
    paint.background = colours.background;
    if (colour) {
        const plat::Colour base = BaseColour(colours, field.isProtected, intensified);
        paint.foreground =
            HostColour(colours, Either(cell.foreground, field.extended.foreground), base);
        paint.background = HostColour(colours, Either(cell.background, field.extended.background),
                                      colours.background);
    } else {
        int displayClass = field.displayClass;
        // Intensifying moves 1 to 2 and 3 to 4; 2 and 4 are bright already, and 0 stays
        // non-display.
        if (intensify && (displayClass == 1 || displayClass == 3)) ++displayClass;
        paint.foreground = ClassColour(colours, displayClass);
    }
    switch (highlight) {
    case HighlightReverse:
        std::swap(paint.foreground, paint.background);
        break;
    case HighlightUnderscore:
        paint.lines |= LineUnder;
        break;
    case HighlightBlink:
        paint.blink = true;
        break;
    // Intensify needs nothing here, as it already went into the choice of colour.
    default:
        break;
    }
    return paint;
}

CellPaint AttributePaint(const ColourSet& colours) {
    CellPaint paint;
    // Both colours are the screen's background, so the position looks empty even in a reversed
    // field.
    paint.foreground = colours.background;
    paint.background = colours.background;
    return paint;
}
