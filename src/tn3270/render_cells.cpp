/*
 * Gathers neighbouring cells of one colour into a run, so that a stretch of text takes one text
 * call instead of one per cell. Add extends the current run, or flushes it through Finish and
 * begins another with Start. The caller has to call Finish after the last cell, or the final run
 * stays undrawn.
 */
#include "tn3270/render_cells.h"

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

void RunPainter::Add(int position, std::uint8_t glyph, bool overbar, plat::Colour cellColour) {
    // With 80 columns, position 80 directly follows 79 but begins row 1, so the modulo test ends
    // the run there. A full buffer ends it too.
    const bool sameRun = count > 0 && position == row * g.columns + column + count &&
                         position % g.columns != 0 && cellColour == colour &&
                         count < static_cast<int>(run.size());
    if (!sameRun) {
        Finish();
        Start(position, cellColour);
    }
    // Stored before count grows: this is the glyph's index within the run, from which Finish
    // derives the bar's x.
    if (overbar) barColumns[static_cast<std::size_t>(bars++)] = static_cast<std::uint8_t>(count);
    run[static_cast<std::size_t>(count++)] = glyph;
}

void RunPainter::Finish() {
    if (count == 0) return;
    const int x = column * g.cellWidth + 1;
    const int y = row * g.cellHeight;
    plat::DrawTextRun(g.window, g.font, x, y, run.data(), static_cast<std::size_t>(count), colour,
                      g.background);
    for (int i = 0; i < bars; ++i) {
        const int left = x + barColumns[static_cast<std::size_t>(i)] * g.cellWidth;
        plat::DrawLine(g.window, left + 1, y + 1, left + g.cellWidth - 1, y + 1, colour);
    }
    count = bars = 0;
}
