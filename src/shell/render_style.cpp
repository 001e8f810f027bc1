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
    return own != 0 ? own : field;
}

} // namespace

plat::Colour HostColour(const ColourSet& c, std::uint8_t code, plat::Colour fallback) {
    switch (code) {
    case 0xF1:
        return c.blue;
    case 0xF2:
        return c.red;
    case 0xF3:
        return c.pink;
    case 0xF4:
        return c.green;
    case 0xF5:
        return c.turquoise;
    case 0xF6:
        return c.yellow;
    case 0xF0: // neutral
    case 0xF7:
        return c.white;
    default:
        return fallback;
    }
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
    default:
        break;
    }
    return paint;
}

CellPaint AttributePaint(const ColourSet& colours) {
    CellPaint paint;
    paint.foreground = colours.background;
    paint.background = colours.background;
    return paint;
}
