// Text on the cell grid drawn from ready-made cells. A glyph that stays
// inside its cell looks the same wherever it is drawn on an opaque
// background, so each glyph is laid onto its colours once and its cell is
// copied from then on: the same pixels, without blending every glyph of
// every run again. Inside the platform layer only.
#pragma once

#include <QPainter>
#include <QRawFont>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

// Draws glyphs one cell 'advance' apart, the first at 'origin' on the
// baseline: the drawing that cells are made from, and the one used for
// glyphs that reach outside their cell.
void DrawGlyphRow(QPainter& painter, const QRawFont& raw, QPoint origin, const quint32* glyphs,
                  std::size_t count, int advance);

class CellTiles {
  public:
    CellTiles() = default;
    // Cells of 'width' x 'height' with the baseline 'ascent' below their
    // top; 'glyphs' is the glyph of each byte.
    CellTiles(const QRawFont& raw, const std::array<quint32, 256>& glyphs, int width, int height,
              int ascent);
    // Draws the bytes as cells from (x, y) into the painter's image, if the
    // painter draws its pixels as they are and every glyph stays inside its
    // cell; otherwise draws nothing and returns false.
    bool Draw(QPainter& painter, int x, int y, const std::uint8_t* bytes, std::size_t count,
              QRgb text, QRgb background);

  private:
    struct Palette {
        QRgb text = 0, background = 0;
        std::array<std::int32_t, 256> at{}; // offset of each byte's cell; -1 before it is made
        std::vector<QRgb> pixels;
    };
    static constexpr int Unknown = -1;
    static constexpr std::size_t MostPalettes = 64;
    static constexpr std::size_t MostPixels = std::size_t{1} << 22; // 16 MB of cells

    bool Fits(std::uint8_t byte);
    bool StaysInside(quint32 glyph) const;
    Palette& PaletteOf(QRgb text, QRgb background);
    std::int32_t CellOf(Palette& palette, std::uint8_t byte);

    QRawFont raw;
    std::array<quint32, 256> glyphs{};
    int width = 0, height = 0, ascent = 0;
    std::array<std::int8_t, 256> fits{}; // Unknown, 0 or 1 for each byte
    std::vector<Palette> palettes;
    std::size_t storedPixels = 0;
    std::size_t lastPalette = 0;
    // What a run copies: each cell's part inside the image.
    struct Piece {
        int x;                // first column of the image
        std::int32_t from;    // offset in the palette's pixels
        int length;
    };
    std::vector<Piece> pieces;
};

} // namespace plat
