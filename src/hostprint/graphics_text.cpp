// Alpha text of the graphics stream: the stroke font, the four 4014 sizes
// and two larger ones, line feeds that turn over to the other half of the
// space, and the page operation, which erases the picture.
#include "hostprint/graphics.h"
#include "hostprint/graphics_picture.h"
#include "hostprint/stroke_font.h"

#include <algorithm>
#include <array>

namespace {

constexpr int TopY = 3119;
constexpr int SpaceWidth = 4096;
constexpr int HalfWidth = 2048;
constexpr std::uint8_t BS = 0x08, LF = 0x0A;

struct CharacterSize {
    std::uint16_t width, height;
};
constexpr std::array<CharacterSize, 6> CharacterSizes = {{
    {56, 88},
    {51, 82},
    {34, 53},
    {31, 48},
    {112, 176},
    {168, 264},
}};

void DrawStrokes(std::uint8_t character, int x, int y) {
    const Glyph* glyph = GlyphOf(character);
    if (!glyph) return;
    const VectorDecoderRecord& d = Graphics.VectorDecoder;
    AddGlyphLines(glyph->lines, static_cast<std::size_t>(glyph->count), x, y, d.CharWidth / 10,
                  d.CharHeight / 10);
}

} // namespace

int SetCharSize(int k) {
    if (k < 0 || k >= static_cast<int>(CharacterSizes.size())) return -1;
    VectorDecoderRecord& d = Graphics.VectorDecoder;
    d.CharSize = static_cast<std::uint16_t>(k);
    d.CharWidth = CharacterSizes[static_cast<std::size_t>(k)].width;
    d.CharHeight = CharacterSizes[static_cast<std::size_t>(k)].height;
    return 0;
}

void GraphicsLineFeed() {
    VectorDecoderRecord& d = Graphics.VectorDecoder;
    int y = d.CurrentY;
    if (d.CharHeight < y) {
        y -= d.CharHeight;
    } else {
        d.Margin = static_cast<std::uint16_t>(HalfWidth - d.Margin);
        y = TopY - d.CharHeight;
    }
    d.CurrentX = static_cast<std::int16_t>(d.Margin);
    d.CurrentY = static_cast<std::int16_t>(y);
}

void GraphicsPage() {
    ErasePicture();
    VectorDecoderRecord& d = Graphics.VectorDecoder;
    d.DrawMode = DrawModeKind::Alpha;
    Graphics.DecoderState = 5;
    d.Margin = 0;
    SetCharSize(0);
    d.CurrentX = 0;
    d.CurrentY = 3071;
}

namespace {

// A character of text; its lines wait in the run.
void DrawCharacter(std::uint8_t byte) {
    VectorDecoderRecord& d = Graphics.VectorDecoder;
    if (byte == LF) {
        GraphicsLineFeed();
        return;
    }
    int x = d.CurrentX, y = d.CurrentY;
    const int margin = d.Margin;
    if (byte == BS) {
        if (margin >= x) return;
        d.CurrentX = static_cast<std::int16_t>(std::max(x - d.CharWidth, margin));
        return;
    }
    // A character never reaches above the top.
    if (d.CharHeight > TopY - y) y = TopY - d.CharHeight;
    if (byte < 0x20 || byte > 0x7E) return;
    DrawStrokes(byte, x, y);
    if (x + 2 * d.CharHeight > SpaceWidth) {
        y -= d.CharHeight;
        if (y < 0) {
            y = TopY - d.CharHeight;
            d.Margin = static_cast<std::uint16_t>(HalfWidth - d.Margin);
        }
        x = d.Margin;
    } else {
        x += d.CharWidth;
    }
    d.CurrentX = static_cast<std::int16_t>(x);
    d.CurrentY = static_cast<std::int16_t>(y);
}

} // namespace

void DrawGraphicsChar(std::uint8_t byte) {
    DrawCharacter(byte);
    DrawWaitingLines();
}

// Only characters are drawn during the run: its lines go to the picture
// together, in their order, at its end.
const std::uint8_t* DrawGraphicsText(const std::uint8_t* at, const std::uint8_t* end) {
    for (; at < end; ++at) {
        const std::uint8_t byte = *at & 0x7F;
        if (byte < 0x20) break;
        DrawCharacter(byte);
    }
    DrawWaitingLines();
    return at;
}
