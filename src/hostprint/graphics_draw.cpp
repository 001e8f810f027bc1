// Graphics periods and drawing: the hand-over from transparent data, and
// lines and points of the picture.
#include "hostprint/graphics.h"

#include "core/settings.h"
#include "core/terminal_view.h"
#include "hostprint/graphics_picture.h"
#include "hostprint/transparent_state.h"

#include <utility>
#include <vector>

GraphicsState Graphics;

namespace {

constexpr std::uint8_t BEL = 0x07, ESC = 0x1B, CAN = 0x18;

} // namespace

void BeginGraphics() {
    Graphics.drawing = true;
    Graphics.pen = Settings.colours.unprotectedDim;
}

std::size_t FeedGraphics(const std::uint8_t* data, std::size_t start, std::size_t length) {
    for (std::size_t i = start; i < length; ++i) {
        const std::uint8_t byte = data[i] & 0x7F;
        // Most bytes are no control: ESC and BEL are looked for only among controls.
        if (byte >= 0x20) {
            i = static_cast<std::size_t>(DecodeGraphicsText(data + i, data + length) - data) - 1;
            continue;
        }
        if (byte == ESC) {
            if (i + 1 == length) return i; // held until the next write
            if ((data[i + 1] & 0x7F) == CAN) {
                Transparent.TransparentDisplayMode = DisplayText;
                Graphics.drawing = false;
                return i + 2;
            }
        }
        if (byte == BEL)
            View().Beep();
        else
            DecodeGraphicsControl(byte);
    }
    return length;
}

void DrawVector(int x1, int y1, int x2, int y2) {
    AddStroke(x1, y1, x2, y2, false);
}

void DrawGraphicsPoint(int x, int y) {
    AddStroke(x, y, x, y, true);
}

void CommitAddress() {
    VectorDecoderRecord& d = Graphics.VectorDecoder;
    d.CurrentAddress = d.PendingAddress;
    d.CurrentX = static_cast<std::int16_t>(d.CurrentAddress.X());
    d.CurrentY = static_cast<std::int16_t>(d.CurrentAddress.Y());
}

void ResetGraphics() {
    // The emptied stroke storage stays for the next picture.
    EndPicture();
    StrokeStorage picture = std::move(Graphics.picture);
    Graphics = GraphicsState{};
    Graphics.picture = std::move(picture);
}

void StrokeStorage::Reallocate(std::size_t newRoom) {
    auto moved = std::make_unique_for_overwrite<PictureStroke[]>(newRoom);
    std::copy_n(strokes.get(), count, moved.get());
    strokes = std::move(moved);
    room = newRoom;
}
