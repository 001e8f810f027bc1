// The vector graphics decoder: a Tektronix 4010/4014 stream with a few 4100
// series escapes, drawn into the main window.
#pragma once

#include "platform/win_types.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

enum class DrawModeKind : std::uint8_t {
    Alpha = 0,
    Vector = 1,
    Point = 3,
    OneShotDraw = 101,
    OneShotMove = 102,
    OneShotMarker = 103,
};

// One 12-bit position as it travels: x = HiX*128 + LoX*4 + ExtraX, y alike.
struct GraphicsAddress {
    std::uint8_t LoY = 0, HiY = 0, LoX = 0, HiX = 0, ExtraX = 0, ExtraY = 0;
    int X() const { return HiX * 128 + LoX * 4 + ExtraX; }
    int Y() const { return HiY * 128 + LoY * 4 + ExtraY; }
};

struct VectorDecoderRecord {
    DrawModeKind DrawMode = DrawModeKind::Alpha;
    DrawModeKind SavedMode = DrawModeKind::Alpha; // where a one-shot mode returns
    GraphicsAddress CurrentAddress;
    GraphicsAddress PendingAddress;          // the address being received
    std::int16_t CurrentX = 0, CurrentY = 0; // beam and text position
    std::uint16_t Margin = 0;                // left margin of text: 0 or 2048
    std::int16_t IntAccumulator = 0;         // integer parameter being received
    std::uint16_t LineIndex = 0;             // last ESC M L; no effect on drawing
    std::uint16_t CharSize = 0;
    std::uint16_t CharWidth = 0, CharHeight = 0; // in graphics units
    std::uint16_t SkipCount = 0;                 // integers still to skip after ESC T
};

// One line of the picture in the graphics space, or one point. A plain
// aggregate, so that runs of them are copied as bytes.
struct PictureStroke {
    int x1, y1, x2, y2;
    plat::Colour pen;
    bool point;
};

// The strokes of a picture, written in place: a run of strokes is added by
// writing it into room made at the end and then keeping those written, with
// no element set up or copied one by one.
class StrokeStorage {
  public:
    StrokeStorage() = default;
    StrokeStorage(StrokeStorage&& other) noexcept { *this = std::move(other); }
    StrokeStorage& operator=(StrokeStorage&& other) noexcept {
        strokes = std::move(other.strokes);
        count = std::exchange(other.count, 0);
        room = std::exchange(other.room, 0);
        return *this;
    }

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    std::size_t capacity() const { return room; }
    const PictureStroke& operator[](std::size_t i) const { return strokes[i]; }
    // Room for n more strokes after the kept ones, valid until the storage
    // changes; Grow(k) then keeps the first k of them.
    PictureStroke* MakeRoom(std::size_t n) {
        if (room - count < n) Reallocate(std::max({2 * room, count + n, MinimumRoom}));
        return strokes.get() + count;
    }
    void Grow(std::size_t n) { count += n; }
    void push_back(const PictureStroke& stroke) {
        *MakeRoom(1) = stroke;
        ++count;
    }
    void clear() { count = 0; }
    // Gives back the room of a large picture.
    void shrink_to_fit() { Reallocate(count); }

  private:
    // A line of text is a few hundred strokes: room for some at once.
    static constexpr std::size_t MinimumRoom = 1024;
    void Reallocate(std::size_t newRoom);

    std::unique_ptr<PictureStroke[]> strokes;
    std::size_t count = 0, room = 0;
};

struct GraphicsState {
    VectorDecoderRecord VectorDecoder;
    std::uint8_t DecoderState = 0;
    std::uint8_t SavedState = 0;
    bool drawing = false;               // between BeginGraphics and ESC CAN
    plat::Colour pen = 0;               // fixed when graphics begin
    StrokeStorage picture;              // drawn since the last erase
    bool pictureCut = false;            // strokes beyond the limit were not kept
};

extern GraphicsState Graphics;

void BeginGraphics();
// Feeds bytes from 'start'; returns the index after ESC CAN, that of an ESC
// that ends the block (to be read with the next one), or 'length'.
std::size_t FeedGraphics(const std::uint8_t* data, std::size_t start, std::size_t length);
// A control character (below 0x20) through the decoder.
void DecodeGraphicsControl(std::uint8_t byte);
// Decodes the bytes from 'at' up to the first control character (the top
// bit ignored) or 'end'; returns where it stopped.
const std::uint8_t* DecodeGraphicsText(const std::uint8_t* at, const std::uint8_t* end);
void DrawVector(int x1, int y1, int x2, int y2);
// Plots the single point (x, y) of the graphics space.
void DrawGraphicsPoint(int x, int y);
void DrawGraphicsChar(std::uint8_t byte);
// Draws the run of characters from 'at' up to the first control (below
// 0x20, the top bit ignored) or 'end'; returns where it stopped.
const std::uint8_t* DrawGraphicsText(const std::uint8_t* at, const std::uint8_t* end);
void GraphicsLineFeed();
void GraphicsPage();
int SetCharSize(int k);
void CommitAddress();

// Every field 0, as at program start.
void ResetGraphics();
