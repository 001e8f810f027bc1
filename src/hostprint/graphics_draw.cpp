// Graphics periods and drawing: the hand-over from transparent data, and
// lines scaled from the 4096 x 3120 space onto 79 x 25 character cells.
#include "hostprint/graphics.h"

#include "core/screen_model.h"
#include "core/settings.h"
#include "core/terminal_view.h"
#include "hostprint/transparent_state.h"

GraphicsState Graphics;

namespace {

constexpr std::uint8_t BEL = 0x07, ESC = 0x1B, CAN = 0x18;
constexpr int SpaceWidth = 4096, SpaceHeight = 3120;
constexpr int PictureColumns = 79, PictureRows = 25;

struct Pixel {
    int x, y;
};
Pixel ToPixel(int x, int y) {
    const int w = PictureColumns * Screen.CellWidth;
    const int h = PictureRows * Screen.CellHeight;
    return {w * x / SpaceWidth, h - h * y / SpaceHeight};
}

} // namespace

void BeginGraphics() {
    Graphics.drawing = true;
    Graphics.pen = Settings.colours.unprotectedDim;
}

std::size_t FeedGraphics(const std::uint8_t* data, std::size_t start, std::size_t length) {
    for (std::size_t i = start; i < length; ++i) {
        const std::uint8_t byte = data[i] & 0x7F;
        if (byte == ESC && i + 1 < length && (data[i + 1] & 0x7F) == CAN) {
            Transparent.TransparentDisplayMode = DisplayText;
            Graphics.drawing = false;
            return i + 2;
        }
        if (byte == BEL)
            View().Beep();
        else
            DecodeGraphicsByte(byte);
    }
    return length;
}

// MoveTo and LineTo: the end point itself stays unpainted.
void DrawVector(int x1, int y1, int x2, int y2) {
    if (!Graphics.drawing) return;
    const Pixel from = ToPixel(x1, y1), to = ToPixel(x2, y2);
    View().DrawLine(from.x, from.y, to.x, to.y, Graphics.pen);
}

void DrawGraphicsPoint(int x, int y) {
    if (!Graphics.drawing) return;
    const Pixel p = ToPixel(x, y);
    View().DrawLine(p.x, p.y, p.x + 1, p.y, Graphics.pen);
}

void CommitAddress() {
    VectorDecoderRecord& d = Graphics.VectorDecoder;
    d.CurrentAddress = d.PendingAddress;
    d.CurrentX = static_cast<std::int16_t>(d.CurrentAddress.X());
    d.CurrentY = static_cast<std::int16_t>(d.CurrentAddress.Y());
}

void ResetGraphics() {
    Graphics = GraphicsState{};
}
