#include "platform/cell_tiles.h"

#include <QGlyphRun>
#include <QImage>

#include <cstring>

namespace plat {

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
    const auto same = [&](const Palette& p) { return p.text == text && p.background == background; };
    if (lastPalette < palettes.size() && same(palettes[lastPalette])) return palettes[lastPalette];
    for (std::size_t i = 0; i < palettes.size(); ++i)
        if (same(palettes[i])) {
            lastPalette = i;
            return palettes[i];
        }
    // A screen uses a few pairs of colours; a long session may wander
    // through more, so the cells start afresh rather than pile up.
    if (palettes.size() >= MostPalettes) palettes.clear();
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
    const QPaintDevice* device = painter.device();
    if (!device || device->devicePixelRatio() != 1 || !painter.deviceTransform().isIdentity() ||
        painter.hasClipping() || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        if (!Fits(bytes[i])) return false;
    Palette& palette = PaletteOf(text, background);
    cells.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        cells[i] = CellOf(palette, bytes[i]);
    const auto w = static_cast<std::size_t>(width);
    const std::size_t runWidth = count * w;
    row.resize(runWidth * static_cast<std::size_t>(height));
    const QRgb* from = palette.pixels.data();
    for (std::size_t line = 0; line < static_cast<std::size_t>(height); ++line) {
        QRgb* to = row.data() + line * runWidth;
        for (std::size_t i = 0; i < count; ++i)
            std::memcpy(to + i * w, from + static_cast<std::size_t>(cells[i]) + line * w,
                        w * sizeof(QRgb));
    }
    const QImage image(reinterpret_cast<const uchar*>(row.data()), static_cast<int>(runWidth),
                       height, static_cast<qsizetype>(runWidth * sizeof(QRgb)),
                       QImage::Format_RGB32);
    painter.drawImage(QPoint(x, y), image);
    return true;
}

} // namespace plat
