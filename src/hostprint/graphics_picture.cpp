#include "hostprint/graphics_picture.h"

#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/settings.h"
#include "core/terminal_view.h"
#include "hostprint/graphics.h"

#include <algorithm>
#include <string>

namespace {

constexpr int SpaceWidth = 4096, SpaceHeight = 3120;
constexpr int PictureColumns = 79, PictureRows = 25;
// About 12 MB of strokes. A host that draws more without a page erase still
// sees all of it drawn; a repaint brings back the first ones only.
constexpr std::size_t MaxKeptStrokes = 500000;

struct Pixel {
    int x, y;
};
Pixel ToPixel(int x, int y) {
    const int w = PictureColumns * Screen.CellWidth;
    const int h = PictureRows * Screen.CellHeight;
    return {w * x / SpaceWidth, h - h * y / SpaceHeight};
}

// MoveTo and LineTo: the end point itself stays unpainted.
void Paint(const PictureStroke& stroke) {
    const Pixel from = ToPixel(stroke.x1, stroke.y1);
    const Pixel to = stroke.point ? Pixel{from.x + 1, from.y} : ToPixel(stroke.x2, stroke.y2);
    View().DrawLine(from.x, from.y, to.x, to.y, stroke.pen);
}

void Keep(const PictureStroke& stroke) {
    if (!stroke.point && stroke.x1 == stroke.x2 && stroke.y1 == stroke.y2) return; // paints nothing
    if (Graphics.picture.size() < MaxKeptStrokes) {
        // A line of text is a few hundred strokes: room for some at once.
        if (Graphics.picture.capacity() == 0) Graphics.picture.reserve(1024);
        Graphics.picture.push_back(stroke);
        return;
    }
    if (Graphics.pictureCut) return;
    Graphics.pictureCut = true;
    MessageLogAppend("Picture of more than " + std::to_string(MaxKeptStrokes) +
                     " lines: a repaint shows only the first of them");
}

} // namespace

void AddStroke(int x1, int y1, int x2, int y2, bool point) {
    if (!Graphics.drawing) return;
    const PictureStroke stroke{x1, y1, x2, y2, Graphics.pen, point};
    Keep(stroke);
    Paint(stroke);
}

void RedrawPicture() {
    for (const PictureStroke& stroke : Graphics.picture)
        Paint(stroke);
}

void ErasePicture() {
    Graphics.picture.clear();
    Graphics.pictureCut = false;
    const int rows = std::min(PictureRows, Screen.ScreenRows);
    const int columns = std::min(PictureColumns, Screen.ScreenColumns);
    for (int r = 0; r < rows; ++r)
        std::fill_n(Screen.CharBuffer.begin() + r * Screen.ScreenColumns, std::max(columns, 0),
                    std::uint8_t{' '});
    View().FillArea(PictureArea(), Settings.colours.background);
}

void EndPicture() {
    Graphics.drawing = false;
    Graphics.picture.clear();
    Graphics.picture.shrink_to_fit();
    Graphics.pictureCut = false;
}

bool PictureShown() {
    return Screen.ScreenShown && (Graphics.drawing || !Graphics.picture.empty());
}

// The bottom of the space (y = 0) lands one pixel below the 25th row.
plat::Rect PictureArea() {
    return {0, 0, PictureColumns * Screen.CellWidth, PictureRows * Screen.CellHeight + 1};
}
