/*
 * Gathers neighbouring cells of one row and the same colours into a run, then draws the run with
 * few platform calls. Add buffers a cell; when it does not continue the run, Finish draws what is
 * held and Start opens a new run. Finish paints blanks and text first, then overbars, escaped
 * characters and lines on top. Callers must call Finish after their last cell, or the last run
 * stays undrawn.
 */
#include "shell/render_cells.h"

#include "shell/graphic_escape.h"
#include "shell/render_style.h"

plat::Colour ClassColour(const ColourSet& colours, int displayClass) {
    switch (displayClass) {
    case 2:
        return colours.unprotectedBright;
    case 3:
        return colours.protectedDim;
    case 4:
        return colours.protectedBright;
    // Class 1 lands here, as does any value outside 2 to 4.
    default:
        return colours.unprotectedDim;
    }
}

void RunPainter::Start(int position, plat::Colour runColour, plat::Colour runBackground) {
    // With 80 columns, position 165 gives row 2, column 5.
    row = position / g.columns;
    column = position % g.columns;
    colour = runColour;
    background = runBackground;
    count = bars = escapes = 0;
    anyLines = false;
}

void RunPainter::Add(int position, std::uint8_t glyph, bool overbar, plat::Colour cellColour) {
    Add(position, glyph, overbar, cellColour, g.background, 0, false);
}

void RunPainter::Add(int position, std::uint8_t glyph, bool overbar, plat::Colour cellColour,
                     plat::Colour cellBackground, std::uint8_t lines, bool escaped) {
    // A run begun at 78 on 80 columns takes 78 and 79; cell 80 follows on, but 80 % 80 is 0, so it
    // starts a new run. The limit on count keeps the buffers from overflowing and each stored
    // column within a byte. Lines and escapes are kept per cell and do not split a run.
    const bool sameRun = count > 0 && position == row * g.columns + column + count &&
                         position % g.columns != 0 && cellColour == colour &&
                         cellBackground == background && count < static_cast<int>(Room);
    if (!sameRun) {
        Finish();
        Start(position, cellColour, cellBackground);
    }
    const auto at = static_cast<std::size_t>(count);
    if (overbar) barColumns[static_cast<std::size_t>(bars++)] = static_cast<std::uint8_t>(count);
    lineFlags[at] = lines;
    anyLines = anyLines || lines != 0;
    if (escaped) {
        escapedColumns[static_cast<std::size_t>(escapes)] = static_cast<std::uint8_t>(count);
        escapedCodes[static_cast<std::size_t>(escapes++)] = glyph;
        // The blank left in the run makes Finish clear the cell's background before DrawExtras
        // draws the character over it.
        glyph = ' ';
    }
    run[at] = glyph;
    ++count;
}

// Underscores, outlines and the characters of the line-drawing and APL set.
void RunPainter::DrawExtras(int x, int y) {
    const int w = g.cellWidth, h = g.cellHeight;
    for (int e = 0; e < escapes; ++e) {
        const int left = x + escapedColumns[static_cast<std::size_t>(e)] * w;
        const EscapedGlyph glyph = EscapedGlyphOf(escapedCodes[static_cast<std::size_t>(e)]);
        if (glyph.arms == 0) {
            // A blank needs no drawing: its cell has already been cleared.
            if (glyph.character != U' ')
                plat::DrawCharacter(g.window, g.font, left, y, glyph.character, colour, background);
            continue;
        }
        // Each arm reaches from its cell edge through the centre pixel, so arms meet in the middle
        // and join those of the next cell without a gap.
        const int cx = left + w / 2, cy = y + h / 2;
        if (glyph.arms & ArmUp) plat::FillRectangle(g.window, {cx, y, cx + 1, cy + 1}, colour);
        if (glyph.arms & ArmDown) plat::FillRectangle(g.window, {cx, cy, cx + 1, y + h}, colour);
        if (glyph.arms & ArmLeft) plat::FillRectangle(g.window, {left, cy, cx + 1, cy + 1}, colour);
        if (glyph.arms & ArmRight)
            plat::FillRectangle(g.window, {cx, cy, left + w, cy + 1}, colour);
    }
    if (!anyLines) return;
    // Underscores and over-lines of neighbouring cells are one line each.
    for (const std::uint8_t bit : {LineUnder, LineOver}) {
        const int ly = bit == LineUnder ? y + h - 1 : y;
        for (int i = 0; i < count;) {
            if (!(lineFlags[static_cast<std::size_t>(i)] & bit)) {
                ++i;
                continue;
            }
            // With the bit set on cells 2, 3 and 4, end stops at 5 and one rectangle covers all
            // three.
            int end = i;
            while (end < count && (lineFlags[static_cast<std::size_t>(end)] & bit))
                ++end;
            // A one-pixel rectangle: the painter stays open, unlike a line.
            plat::FillRectangle(g.window, {x + i * w, ly, x + end * w, ly + 1}, colour);
            i = end;
        }
    }
    for (int i = 0; i < count; ++i) {
        const std::uint8_t lines = lineFlags[static_cast<std::size_t>(i)];
        const int left = x + i * w;
        if (lines & LineLeft) plat::FillRectangle(g.window, {left, y, left + 1, y + h}, colour);
        // The right edge is the cell's own last pixel column, so painting the neighbour does not
        // wipe it.
        if (lines & LineRight)
            plat::FillRectangle(g.window, {left + w - 1, y, left + w, y + h}, colour);
    }
}

// Stretches of blanks are filled rather than drawn as text: the same pixels,
// without the cost of laying out glyphs that show nothing.
void RunPainter::Finish() {
    // The first Add comes through here with nothing buffered, and a repeated Finish draws nothing.
    if (count == 0) return;
    constexpr int MinimumFill = 3; // shorter gaps stay inside the text
    // Cells start one pixel in from the left edge, like the status line.
    const int x = column * g.cellWidth + 1;
    const int y = row * g.cellHeight;
    int i = 0;
    while (i < count) {
        int blanks = 0;
        while (i + blanks < count && run[static_cast<std::size_t>(i + blanks)] == ' ')
            ++blanks;
        // Blanks that reach the end of the run are filled however few they are.
        if (blanks >= MinimumFill || i + blanks == count) {
            const int left = x + i * g.cellWidth;
            plat::FillRectangle(g.window, {left, y, left + blanks * g.cellWidth, y + g.cellHeight},
                                background);
            i += blanks;
            continue;
        }
        // Text up to the next stretch of blanks worth filling.
        int end = i + blanks;
        // For "AB", three blanks and "C", the gap reaches 3 at index 4 and end goes back to 2:
        // "AB" is drawn, and the next pass fills from 2.
        for (int gap = 0; end < count; ++end) {
            gap = run[static_cast<std::size_t>(end)] == ' ' ? gap + 1 : 0;
            if (gap == MinimumFill) {
                end -= MinimumFill - 1;
                break;
            }
        }
        // Drops one or two blanks at the run's end, left for the fill above. The loop stops before
        // i, since the text holds at least one non-blank, so each pass moves forward.
        while (end > i && run[static_cast<std::size_t>(end - 1)] == ' ')
            --end;
        plat::DrawTextRun(g.window, g.font, x + i * g.cellWidth, y, run.data() + i,
                          static_cast<std::size_t>(end - i), colour, background);
        i = end;
    }
    // Bars come after the text, whose background would cover them.
    for (int b = 0; b < bars; ++b) {
        const int left = x + barColumns[static_cast<std::size_t>(b)] * g.cellWidth;
        plat::DrawLine(g.window, left + 1, y + 1, left + g.cellWidth - 1, y + 1, colour);
    }
    if (escapes > 0 || anyLines) DrawExtras(x, y);
    // A zero count makes the next Add open a new run.
    count = bars = escapes = 0;
    anyLines = false;
}
