#include "hostprint/graphics_picture.h"

#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/settings.h"
#include "core/terminal_view.h"
#include "hostprint/graphics.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int SpaceWidth = 4096, SpaceHeight = 3120;
constexpr int PictureColumns = 79, PictureRows = 25;
// About 12 MB of strokes. A host that draws more without a page erase still
// sees all of it drawn; a repaint brings back the first ones only.
constexpr std::size_t MaxKeptStrokes = 500000;
// Lines handed to the view at once, gathered outside the stack: a frame
// this size would be set up again for every character.
constexpr std::size_t MaxBatch = 64;
TerminalView::Line Batch[MaxBatch];
std::size_t batched = 0; // lines of text in Batch, not drawn yet

// The scale of the graphics space onto the window, taken once for a run of
// strokes.
struct PixelScale {
    int w = PictureColumns * Screen.CellWidth;
    int h = PictureRows * Screen.CellHeight;
    int X(int x) const { return w * x / SpaceWidth; }
    int Y(int y) const { return h - h * y / SpaceHeight; }
};

// MoveTo and LineTo: the end point itself stays unpainted. Stored field by
// field, which a run of thousands does without a copy of each.
void PixelLine(const PixelScale& scale, const PictureStroke& stroke, TerminalView::Line& line) {
    line.x1 = scale.X(stroke.x1);
    line.y1 = scale.Y(stroke.y1);
    line.x2 = stroke.point ? line.x1 + 1 : scale.X(stroke.x2);
    line.y2 = stroke.point ? line.y1 : scale.Y(stroke.y2);
    line.colour = stroke.pen;
}

void Paint(TerminalView& view, const PixelScale& scale, const PictureStroke& stroke) {
    TerminalView::Line line;
    PixelLine(scale, stroke, line);
    view.DrawLine(line.x1, line.y1, line.x2, line.y2, line.colour);
}

void NoteCut() {
    if (Graphics.pictureCut) return;
    Graphics.pictureCut = true;
    MessageLogAppend("Picture of more than " + std::to_string(MaxKeptStrokes) +
                     " lines: a repaint shows only the first of them");
}

bool PaintsNothing(const PictureStroke& stroke) {
    return !stroke.point && stroke.x1 == stroke.x2 && stroke.y1 == stroke.y2;
}

void Keep(const PictureStroke& stroke) {
    if (PaintsNothing(stroke)) return;
    if (Graphics.picture.size() < MaxKeptStrokes) {
        Graphics.picture.push_back(stroke);
        return;
    }
    NoteCut();
}

// The storage a picture of this many strokes leaves for the next one; a
// larger one gives its memory back.
constexpr std::size_t KeptCapacity = 65536;

// The picture's strokes in pixels as last drawn again, for the scale they
// were worked out at: the strokes added since are worked out at the next
// redraw, and a change of scale works them all out anew.
struct ShownPicture {
    std::vector<TerminalView::Line> lines;
    int w = 0, h = 0;
};
ShownPicture shown;

void ForgetStrokes() {
    Graphics.picture.clear();
    if (Graphics.picture.capacity() > KeptCapacity) Graphics.picture.shrink_to_fit();
    Graphics.pictureCut = false;
    shown.lines.clear();
    if (shown.lines.capacity() > KeptCapacity) shown.lines.shrink_to_fit();
}

} // namespace

void AddStroke(int x1, int y1, int x2, int y2, bool point) {
    if (!Graphics.drawing) return;
    const PictureStroke stroke{x1, y1, x2, y2, Graphics.pen, point};
    Keep(stroke);
    Paint(View(), PixelScale{}, stroke);
}

void DrawWaitingLines() {
    if (batched == 0) return;
    View().DrawLines(Batch, batched);
    batched = 0;
}

void AddGlyphLines(const GlyphLine* lines, std::size_t count, int x, int y, int unitX,
                   int unitY) {
    if (!Graphics.drawing) return;
    const PixelScale scale;
    if (Graphics.picture.size() + count >= MaxKeptStrokes) {
        // The limit's message comes between the lines it falls between.
        DrawWaitingLines();
        TerminalView& view = View();
        for (std::size_t k = 0; k < count; ++k) {
            const GlyphLine& line = lines[k];
            const PictureStroke stroke{x + line.x1 * unitX, y + line.y1 * unitY,
                                       x + line.x2 * unitX, y + line.y2 * unitY, Graphics.pen,
                                       false};
            Keep(stroke);
            Paint(view, scale, stroke);
        }
        return;
    }
    // Below the limit every stroke that paints something is kept: written
    // straight into room made for all of them, which is then cut to those
    // kept. Field by field: what PixelLine and Keep do.
    const plat::Colour pen = Graphics.pen;
    // Without a character size every line is a point that paints nothing:
    // none is kept, and no room is made.
    const bool keeps = unitX != 0 || unitY != 0;
    PictureStroke* const kept = keeps ? Graphics.picture.MakeRoom(count) : nullptr;
    std::size_t keptCount = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const GlyphLine line = lines[k]; // one load of its four bytes
        const int x1 = x + line.x1 * unitX, y1 = y + line.y1 * unitY;
        const int x2 = x + line.x2 * unitX, y2 = y + line.y2 * unitY;
        if (batched == MaxBatch) DrawWaitingLines();
        TerminalView::Line& pixels = Batch[batched++];
        pixels.x1 = scale.X(x1);
        pixels.y1 = scale.Y(y1);
        pixels.x2 = scale.X(x2);
        pixels.y2 = scale.Y(y2);
        pixels.colour = pen;
        if (!keeps || (x1 == x2 && y1 == y2)) continue; // paints nothing
        PictureStroke& stroke = kept[keptCount++];
        stroke.x1 = x1;
        stroke.y1 = y1;
        stroke.x2 = x2;
        stroke.y2 = y2;
        stroke.pen = pen;
        stroke.point = false;
    }
    Graphics.picture.Grow(keptCount);
}

void RedrawPicture() {
    if (Graphics.picture.empty()) return;
    const PixelScale scale;
    if (scale.w != shown.w || scale.h != shown.h) {
        shown.lines.clear();
        shown.w = scale.w;
        shown.h = scale.h;
    }
    const std::size_t total = Graphics.picture.size();
    // Strokes are only ever added at the end until all are forgotten.
    for (std::size_t k = shown.lines.size(); k < total; ++k)
        PixelLine(scale, Graphics.picture[k], shown.lines.emplace_back());
    TerminalView& view = View();
    for (std::size_t start = 0; start < total; start += MaxBatch)
        view.DrawLines(shown.lines.data() + start, std::min(MaxBatch, total - start));
}

void ErasePicture() {
    ForgetStrokes();
    const int rows = std::min(PictureRows, Screen.ScreenRows);
    const int columns = std::min(PictureColumns, Screen.ScreenColumns);
    for (int r = 0; r < rows; ++r)
        std::fill_n(Screen.CharBuffer.begin() + r * Screen.ScreenColumns, std::max(columns, 0),
                    std::uint8_t{' '});
    View().FillArea(PictureArea(), Settings.colours.background);
}

void EndPicture() {
    Graphics.drawing = false;
    ForgetStrokes();
}

bool PictureShown() {
    return Screen.ScreenShown && (Graphics.drawing || !Graphics.picture.empty());
}

// The bottom of the space (y = 0) lands one pixel below the 25th row.
plat::Rect PictureArea() {
    return {0, 0, PictureColumns * Screen.CellWidth, PictureRows * Screen.CellHeight + 1};
}
