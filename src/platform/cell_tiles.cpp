#include "platform/cell_tiles.h"

#include <QGlyphRun>
#include <QImage>

#include <algorithm>
#include <cstring>

namespace plat {

namespace {

// Copies a line of a cell in blocks of four pixels the compiler keeps in
// registers, the last block overlapping the one before it: cells are a few
// pixels wide, too short for a call to memcpy to pay.
void CopyPixels(const QRgb* from, int count, QRgb* to) {
    if (count < 4) {
        for (int k = 0; k < count; ++k)
            to[k] = from[k];
        return;
    }
    for (int k = 0; k + 4 < count; k += 4)
        std::memcpy(to + k, from + k, 4 * sizeof(QRgb));
    std::memcpy(to + count - 4, from + count - 4, 4 * sizeof(QRgb));
}

} // namespace

void DrawGlyphRow(QPainter& painter, const QRawFont& raw, QPoint origin, const quint32* glyphs,
                  std::size_t count, int advance) {
    QVector<quint32> indexes(static_cast<qsizetype>(count));
    QVector<QPointF> positions(static_cast<qsizetype>(count));
    for (std::size_t i = 0; i < count; ++i) {
        indexes[static_cast<qsizetype>(i)] = glyphs[i];
        positions[static_cast<qsizetype>(i)] = QPointF(static_cast<qreal>(i) * advance, 0);
    }
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    painter.drawGlyphRun(QPointF(origin), run);
}

CellTiles::CellTiles(const QRawFont& font, const std::array<quint32, 256>& glyphTable, int w,
                     int h, int baseline)
    : raw(font), glyphs(glyphTable), width(w), height(h), ascent(baseline) {
    fits.fill(Unknown);
}

// The glyph is drawn white on black in the middle of three by three cells;
// any pixel it touches outside the middle one rules its cell out.
bool CellTiles::StaysInside(quint32 glyph) const {
    const QRectF room(-width, -ascent - height, 3 * width, 3 * height);
    if (!room.contains(raw.boundingRect(glyph).adjusted(-2, -2, 2, 2))) return false;
    QImage probe(3 * width, 3 * height, QImage::Format_RGB32);
    probe.fill(Qt::black);
    QPainter painter(&probe);
    painter.setPen(Qt::white);
    DrawGlyphRow(painter, raw, QPoint(width, height + ascent), &glyph, 1, width);
    painter.end();
    for (int y = 0; y < probe.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(probe.constScanLine(y));
        const bool middleRow = y >= height && y < 2 * height;
        for (int x = 0; x < probe.width(); ++x)
            if ((line[x] & 0x00FFFFFF) != 0 && !(middleRow && x >= width && x < 2 * width))
                return false;
    }
    return true;
}

bool CellTiles::Fits(std::uint8_t byte) {
    std::int8_t& fit = fits[byte];
    if (fit == Unknown) fit = StaysInside(glyphs[byte]) ? 1 : 0;
    return fit == 1;
}

CellTiles::Palette& CellTiles::PaletteOf(QRgb text, QRgb background) {
    // A screen uses a few pairs of colours; a long session may wander
    // through more, or through large fonts, so the cells start afresh
    // rather than pile up.
    if (storedPixels > MostPixels) {
        palettes.clear();
        storedPixels = 0;
    }
    const auto same = [&](const Palette& p) { return p.text == text && p.background == background; };
    if (lastPalette < palettes.size() && same(palettes[lastPalette])) return palettes[lastPalette];
    for (std::size_t i = 0; i < palettes.size(); ++i)
        if (same(palettes[i])) {
            lastPalette = i;
            return palettes[i];
        }
    if (palettes.size() >= MostPalettes) {
        palettes.clear();
        storedPixels = 0;
    }
    Palette& palette = palettes.emplace_back();
    palette.text = text;
    palette.background = background;
    palette.at.fill(Unknown);
    lastPalette = palettes.size() - 1;
    return palette;
}

std::int32_t CellTiles::CellOf(Palette& palette, std::uint8_t byte) {
    std::int32_t& at = palette.at[byte];
    if (at != Unknown) return at;
    const std::size_t offset = palette.pixels.size();
    palette.pixels.resize(offset + static_cast<std::size_t>(width * height));
    storedPixels += static_cast<std::size_t>(width * height);
    QImage cell(reinterpret_cast<uchar*>(palette.pixels.data() + offset), width, height,
                width * static_cast<int>(sizeof(QRgb)), QImage::Format_RGB32);
    QPainter painter(&cell);
    painter.fillRect(QRect(0, 0, width, height), QColor::fromRgb(palette.background));
    painter.setPen(QColor::fromRgb(palette.text));
    DrawGlyphRow(painter, raw, QPoint(0, ascent), &glyphs[byte], 1, width);
    painter.end();
    at = static_cast<std::int32_t>(offset);
    return at;
}

bool CellTiles::Draw(QPainter& painter, int x, int y, const std::uint8_t* bytes,
                     std::size_t count, QRgb text, QRgb background) {
    if (count == 0 || !raw.isValid() || width <= 0 || height <= 0) return false;
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image) return false;
    // The raster painter writes straight into the image's pixels: cells
    // copied there land as its own drawing would, as long as nothing
    // transforms, clips or blends it and the image shares its pixels with
    // no copy.
    QImage& image = *static_cast<QImage*>(device);
    if (image.format() != QImage::Format_RGB32 || image.devicePixelRatio() != 1 ||
        !image.isDetached() || !painter.deviceTransform().isIdentity() || painter.hasClipping() ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        if (!Fits(bytes[i])) return false;
    Palette& palette = PaletteOf(text, background);
    // Each cell's part inside the image, left to right.
    pieces.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t cell = CellOf(palette, bytes[i]);
        const int left = x + static_cast<int>(i) * width;
        const int from = std::max(left, 0), to = std::min(left + width, image.width());
        if (from < to) pieces.push_back({from, cell + (from - left), to - from});
    }
    const int top = std::max(0, -y), bottom = std::min(height, image.height() - y);
    if (pieces.empty() || top >= bottom) return true;
    auto* const pixels = reinterpret_cast<QRgb*>(image.bits());
    const auto stride = static_cast<std::ptrdiff_t>(image.bytesPerLine() / sizeof(QRgb));
    const QRgb* const cells = palette.pixels.data();
    for (int line = top; line < bottom; ++line) {
        QRgb* const to = pixels + (y + line) * stride;
        const QRgb* const from = cells + line * width;
        for (const Piece& piece : pieces)
            CopyPixels(from + piece.from, piece.length, to + piece.x);
    }
    return true;
}

} // namespace plat
