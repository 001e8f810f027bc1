// Text drawn from ready-made cells must look exactly as text drawn glyph by
// glyph: for upright and slanted faces, at several sizes, in several pairs
// of colours, over runs that meet each other.
#include "platform/cell_tiles.h"

#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

struct Face {
    const char* family;
    int pixels;
    bool bold, italic;
};

// The second test takes entry 1 and needs an upright face there, one whose text is drawn from
// cells.
constexpr Face Faces[] = {
    {"DejaVu Sans Mono", 10, false, false}, {"DejaVu Sans Mono", 15, false, false},
    {"DejaVu Sans Mono", 22, true, false},  {"DejaVu Sans Mono", 16, false, true},
    {"Nimbus Mono PS", 13, false, false},   {"Nimbus Mono PS", 18, true, true},
};

struct TextRun {
    std::vector<std::uint8_t> bytes;
    QRgb text, background;
};

struct FontCells {
    QRawFont raw;
    // Indexed by byte value, so a run's bytes look up their glyphs directly.
    std::array<quint32, 256> glyphs{};
    int width = 0, height = 0, ascent = 0;
};

// Measures the cell and looks up the glyphs from one QFont, so that both ways of drawing share the
// same raw font, glyph numbers and baseline.
FontCells CellsOf(const Face& face) {
    QFont font(face.family);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setPixelSize(face.pixels);
    font.setBold(face.bold);
    font.setItalic(face.italic);
    const QFontMetrics metrics(font);
    FontCells cells;
    cells.raw = QRawFont::fromFont(font);
    cells.width = metrics.horizontalAdvance(QChar('M'));
    // A font may report negative leading, which must not make the cell lower than its letters.
    cells.height = metrics.height() + std::max(0, metrics.leading());
    cells.ascent = metrics.ascent();
    // One character for each byte value, so that positions in the string and in the glyph table
    // agree. Control codes, 0x00 to 0x1F and 0x7F to 0x9F, stay blanks.
    QString all(256, QChar(' '));
    for (int i = 0x20; i < 256; ++i)
        if (!(i >= 0x7F && i < 0xA0)) all[i] = QChar(i);
    // Goes in as the room in the glyph table and comes back as the number of glyphs.
    int n = 256;
    cells.raw.glyphIndexesForChars(all.constData(), 256, cells.glyphs.data(), &n);
    return cells;
}

// Every printable byte, in runs of a few cells of changing colours that
// follow each other along the rows.
std::vector<TextRun> RunsOfEveryByte() {
    constexpr std::array<std::pair<QRgb, QRgb>, 4> colours{{{0xFFFFFFFF, 0xFF000000},
                                                            {0xFF00FF00, 0xFF0000FF},
                                                            {0xFF000000, 0xFFFFFF00},
                                                            {0xFFFF00FF, 0xFF40E0D0}}};
    std::vector<TextRun> runs;
    int c = 0x20;
    for (int n = 0; c < 256; ++n) {
        TextRun run{{}, colours[n % 4].first, colours[n % 4].second};
        // Lengths go round from 1 to 7 while colours go round in fours, so a length meets another
        // colour pair each time it returns. Skipped control codes don't count towards the length:
        // 191 printable bytes make 49 runs, the last one cut short at two.
        for (int length = 1 + n % 7; length > 0 && c < 256; ++c)
            if (!(c >= 0x7F && c < 0xA0)) {
                run.bytes.push_back(static_cast<std::uint8_t>(c));
                --length;
            }
        runs.push_back(run);
    }
    return runs;
}

// Draws the runs 'columns' cells to a row, two cells in from the edges:
// from cells where they take them, else glyph by glyph.
QImage Draw(const FontCells& f, const std::vector<TextRun>& runs, plat::CellTiles* tiles, int columns,
            int& fromCells) {
    const int rows = 12;
    QImage image((columns + 4) * f.width, (rows + 4) * f.height, QImage::Format_RGB32);
    // A colour that no run uses, so that an unpainted cell or a stray pixel in the margin shows up
    // in the comparison.
    image.fill(QColor(128, 64, 32));
    QPainter painter(&image);
    int column = 0, row = 0;
    fromCells = 0;
    for (const TextRun& run : runs) {
        // A run is never split. With lengths 1 to 7 and then 1 to 4, 38 columns are taken, and the
        // next run of 5 would end at 43, so at 40 columns it opens a new row.
        if (column + static_cast<int>(run.bytes.size()) > columns) {
            column = 0;
            ++row;
        }
        const int x = (2 + column) * f.width, y = (2 + row) * f.height;
        column += static_cast<int>(run.bytes.size());
        // Without tiles this is the reference drawing. With them, a refused run falls through to
        // the same glyph drawing, so the picture must match either way.
        if (tiles && tiles->Draw(painter, x, y, run.bytes.data(), run.bytes.size(), run.text,
                                 run.background)) {
            ++fromCells;
            continue;
        }
        // The background goes down run by run, so it covers what the previous run's letters hang
        // over into this one. Text from cells must reproduce that order too.
        painter.fillRect(QRect(x, y, static_cast<int>(run.bytes.size()) * f.width, f.height),
                         QColor::fromRgb(run.background));
        painter.setPen(QColor::fromRgb(run.text));
        std::vector<quint32> glyphs;
        for (const std::uint8_t b : run.bytes)
            glyphs.push_back(f.glyphs[b]);
        // Glyphs are placed by their baseline, which lies the ascent below the top of the cell.
        plat::DrawGlyphRow(painter, f.raw, QPoint(x, y + f.ascent), glyphs.data(), glyphs.size(),
                           f.width);
    }
    return image;
}

TEST(CellTiles, RunsFromCellsLookExactlyAsRunsDrawnGlyphByGlyph) {
    const std::vector<TextRun> runs = RunsOfEveryByte();
    for (const Face& face : Faces) {
        SCOPED_TRACE(std::string(face.family) + " " + std::to_string(face.pixels) +
                     (face.bold ? " bold" : "") + (face.italic ? " italic" : ""));
        const FontCells f = CellsOf(face);
        ASSERT_TRUE(f.raw.isValid());
        // Made once for each face, outside the passes, so that the second pass meets cells that
        // are already filled.
        plat::CellTiles tiles(f.raw, f.glyphs, f.width, f.height, f.ascent);
        int fromCells = 0, none = 0;
        // Twice: the second drawing takes the cells made by the first.
        for (int pass = 0; pass < 2; ++pass) {
            const QImage expected = Draw(f, runs, nullptr, 40, none);
            const QImage drawn = Draw(f, runs, &tiles, 40, fromCells);
            ASSERT_EQ(drawn, expected) << "pass " << pass;
        }
        // Slanted letters may reach outside their cells, so for them only the picture counts, not
        // how many runs came from cells.
        if (face.italic) continue;
        // Guards against tiles that refuse everything, which would pass the comparison by drawing
        // glyphs both times. Draw restarts the count on each call, so this is the second pass
        // alone: at least 25 of 49 runs.
        EXPECT_GT(fromCells, static_cast<int>(runs.size()) / 2);
        // Upright letters stay in their cells.
        const std::uint8_t word[] = {'A', 'B', 'C', 'a', 'b', 'c'};
        QImage image(10 * f.width, 2 * f.height, QImage::Format_RGB32);
        QPainter painter(&image);
        EXPECT_TRUE(tiles.Draw(painter, 0, 0, word, 6, 0xFFFFFFFF, 0xFF000000));
    }
}

TEST(CellTiles, PaintersThatDoNotDrawDevicePixelsAsTheyAreGoGlyphByGlyph) {
    const FontCells f = CellsOf(Faces[1]);
    plat::CellTiles tiles(f.raw, f.glyphs, f.width, f.height, f.ascent);
    const std::uint8_t word[] = {'A', 'B'};
    QImage image(10 * f.width, 2 * f.height, QImage::Format_RGB32);
    QImage dense(20 * f.width, 4 * f.height, QImage::Format_RGB32);
    // Twice the pixels at ratio 2 give the same logical size as the other image, so only the scale
    // differs. It is set before a painter opens on the image.
    dense.setDevicePixelRatio(2);
    {
        QPainter painter(&image);
        // Shows that this font and word are accepted on a plain painter, so each refusal below
        // comes from the one state changed before it.
        ASSERT_TRUE(tiles.Draw(painter, 0, 0, word, 2, 0xFFFFFFFF, 0xFF000000));
        // The clip covers the first of the two cells and would cut the word in half.
        painter.setClipRect(0, 0, f.width, f.height);
        EXPECT_FALSE(tiles.Draw(painter, 0, 0, word, 2, 0xFFFFFFFF, 0xFF000000));
        // Each state is undone before the next is tried, or a refusal could still be due to the
        // earlier one.
        painter.setClipping(false);
        // Half a pixel puts the cells between device pixels, where they can't be copied unchanged.
        painter.translate(0.5, 0);
        EXPECT_FALSE(tiles.Draw(painter, 0, 0, word, 2, 0xFFFFFFFF, 0xFF000000));
        painter.resetTransform();
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        EXPECT_FALSE(tiles.Draw(painter, 0, 0, word, 2, 0xFFFFFFFF, 0xFF000000));
    }
    QPainter painter(&dense);
    EXPECT_FALSE(tiles.Draw(painter, 0, 0, word, 2, 0xFFFFFFFF, 0xFF000000));
}

} // namespace
