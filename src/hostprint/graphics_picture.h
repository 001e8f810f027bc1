// The picture of vector graphics on the window. Its strokes are kept in the
// graphics space, so that every repaint draws it again (at the cell size of
// the moment) until an ordinary write ends the graphics; ESC FF erases it
// as a storage tube's page erase does.
#pragma once

#include "hostprint/stroke_font.h"
#include "platform/win_types.h"

#include <cstddef>

// Draws one stroke and keeps it; 'point' plots the single point (x1, y1).
void AddStroke(int x1, int y1, int x2, int y2, bool point);
// Keeps the lines of one character of graphics text, each glyph line put
// at (x, y) in steps of unitX and unitY, and draws them as AddStroke draws
// each; the drawing may wait for the rest of a run of text, until
// DrawWaitingLines.
void AddGlyphLines(const GlyphLine* lines, std::size_t count, int x, int y, int unitX,
                   int unitY);
void DrawWaitingLines();
// Draws every kept stroke again, over whatever was drawn since.
void RedrawPicture();
// ESC FF: the graphics area (79 x 25 cells from the top left, and the pixel
// row below them) and the text under it are blanked, and the kept strokes
// forgotten.
void ErasePicture();
// An ordinary write: graphics end and the picture is no longer kept.
void EndPicture();

// Graphics are on, or a picture drawn by them is still kept.
bool PictureShown();
// The window area in pixels that the graphics space is scaled onto.
plat::Rect PictureArea();
