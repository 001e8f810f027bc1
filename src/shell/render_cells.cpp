#include "shell/render_cells.h"

plat::Colour ClassColour(const ColourSet& colours, int displayClass) {
    switch (displayClass) {
    case 2:
        return colours.unprotectedBright;
    case 3:
        return colours.protectedDim;
    case 4:
        return colours.protectedBright;
    default:
        return colours.unprotectedDim;
    }
}

void RunPainter::Start(int position, plat::Colour runColour) {
    row = position / g.columns;
    column = position % g.columns;
    colour = runColour;
    count = bars = 0;
}

void RunPainter::Add(int position, std::uint8_t glyph, bool overbar, plat::Colour cellColour,
                     bool underline) {
    const bool sameRun = count > 0 && position == row * g.columns + column + count &&
                         position % g.columns != 0 && cellColour == colour &&
                         count < static_cast<int>(run.size());
    if (!sameRun) {
        Finish();
        Start(position, cellColour);
    }
    if (overbar) barColumns[static_cast<std::size_t>(bars++)] = static_cast<std::uint8_t>(count);
    underlined[static_cast<std::size_t>(count)] = underline;
    run[static_cast<std::size_t>(count++)] = glyph;
}

// Stretches of blanks are filled rather than drawn as text: the same pixels,
// without the cost of laying out glyphs that show nothing.
void RunPainter::Finish() {
    if (count == 0) return;
    constexpr int MinimumFill = 3; // shorter gaps stay inside the text
    const int x = column * g.cellWidth + 1;
    const int y = row * g.cellHeight;
    int i = 0;
    while (i < count) {
        int blanks = 0;
        while (i + blanks < count && run[static_cast<std::size_t>(i + blanks)] == ' ')
            ++blanks;
        if (blanks >= MinimumFill || i + blanks == count) {
            const int left = x + i * g.cellWidth;
            plat::FillRectangle(g.window, {left, y, left + blanks * g.cellWidth, y + g.cellHeight},
                                g.background);
            i += blanks;
            continue;
        }
        // Text up to the next stretch of blanks worth filling.
        int end = i + blanks;
        for (int gap = 0; end < count; ++end) {
            gap = run[static_cast<std::size_t>(end)] == ' ' ? gap + 1 : 0;
            if (gap == MinimumFill) {
                end -= MinimumFill - 1;
                break;
            }
        }
        while (end > i && run[static_cast<std::size_t>(end - 1)] == ' ')
            --end;
        plat::DrawTextRun(g.window, g.font, x + i * g.cellWidth, y, run.data() + i,
                          static_cast<std::size_t>(end - i), colour, g.background);
        i = end;
    }
    for (int b = 0; b < bars; ++b) {
        const int left = x + barColumns[static_cast<std::size_t>(b)] * g.cellWidth;
        plat::DrawLine(g.window, left + 1, y + 1, left + g.cellWidth - 1, y + 1, colour);
    }
    DrawUnderlines(x, y);
    count = bars = 0;
}

// One line along the bottom of each stretch of underlined cells.
void RunPainter::DrawUnderlines(int x, int y) const {
    const int bottom = y + g.cellHeight - 1;
    for (int i = 0; i < count;) {
        if (!underlined[static_cast<std::size_t>(i)]) {
            ++i;
            continue;
        }
        int end = i;
        while (end < count && underlined[static_cast<std::size_t>(end)])
            ++end;
        plat::FillRectangle(g.window, {x + i * g.cellWidth, bottom, x + end * g.cellWidth, bottom + 1},
                            colour);
        i = end;
    }
}
