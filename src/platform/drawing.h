// Drawing into the main window's backing image, which the paint handler
// shows on screen; and the screen font.
#pragma once

#include "platform/win_types.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

using FontHandle = int;
inline constexpr FontHandle NoFont = 0;

// A fixed-pitch font for the record; unknown faces and "Fixedsys" fall back
// to an installed fixed-pitch font.
FontHandle CreateFontFromLogFont(const LogFont& font);
void DeleteFontHandle(FontHandle font);
TextMetrics GetFontMetrics(FontHandle font);
// The metrics a font for the record would have, without making one.
TextMetrics MeasureFont(const LogFont& font);
// Whether a face of that name is installed.
bool FontFaceInstalled(const std::string& face);
// Makes a font report other metrics (layouts are checked for exact cells).
void OverrideFontMetrics(FontHandle font, const TextMetrics& metrics);
// The dialog base units of the dialog font: horizontal and vertical.
Point GetDialogBaseUnits();

// Text is bytes of ISO 8859-1, drawn in one run on an opaque background.
void DrawTextRun(WindowHandle window, FontHandle font, int x, int y, const std::uint8_t* bytes,
                 std::size_t count, Colour text, Colour background);
// One character outside ISO 8859-1 in the cell at (x, y), clipped to it.
void DrawCharacter(WindowHandle window, FontHandle font, int x, int y, char32_t character,
                   Colour text, Colour background);
void FillRectangle(WindowHandle window, const Rect& area, Colour colour);
// Inverts an area as the window shows it, over whatever is drawn there now
// or later; inverting the same area again restores it.
void InvertRectangle(WindowHandle window, const Rect& area);
void DrawLine(WindowHandle window, int x1, int y1, int x2, int y2, Colour pen);
// Draws a 16-colour bitmap: 'pixels' indexes 'palette', row by row.
void DrawBitmap16(WindowHandle window, int x, int y, int width, int height,
                  const std::uint8_t* pixels, const Colour* palette);

// Asks for the backing image to be shown again soon, without a WM_PAINT:
// for painters that record their work and draw it at the flush.
void RequestRedisplay(WindowHandle window);

// A painter that defers its work may register a flush: the platform calls it
// before the backing image is shown, read or drawn on in any other way.
using FlushHook = void (*)();
void SetDrawFlushHook(WindowHandle window, FlushHook hook);

// The colour of one pixel of the backing image as shown, inverted areas
// included and the caret left out (for tests and checks).
Colour GetBackingPixel(WindowHandle window, int x, int y);
// Counts every drawing that reaches above 'bottom' and every erase of the
// backing image, so that a painter that draws only what changed can tell
// whether the image still holds what it drew last.
void WatchDrawingAbove(WindowHandle window, int bottom);
unsigned long WatchedDrawings(WindowHandle window);

} // namespace plat
