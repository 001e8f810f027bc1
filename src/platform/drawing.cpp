/*
 * Keeps the fonts and draws text, rectangles, lines and bitmaps into the main window's backing
 * image. A font handle leads to an entry with metrics, glyph indexes and tiles prepared when the
 * font is created, so that a run of text can usually skip text layout. Drawing calls find the
 * window's data from its handle and do nothing without it. Those that paint use the shared
 * BackingPainter, whereas DrawLine and GetBackingPixel work on the image itself and must first run
 * the flush and end that painter. Inversion is kept apart as a region and leaves the image alone.
 */
#include "platform/drawing.h"

#include "platform/cell_tiles.h"
#include "platform/character_set.h"
#include "platform/qt_main_window.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRawFont>

#include <array>

#include <cstdlib>
#include <map>
#include <vector>

namespace plat {

namespace {

// The fixed-pitch face used for "Fixedsys" and for faces that are not
// installed: DejaVu Sans Mono reads well at small sizes and covers all of
// ISO 8859-1.
constexpr const char* FallbackFace = "DejaVu Sans Mono";

// What a handle stands for. The tiles depend on the metrics, so whoever changes the metrics must
// call MakeTiles again; ascent is the distance from the top of a cell down to the baseline.
struct FontEntry {
    QFont font;
    TextMetrics metrics;
    int ascent = 0;
    QRawFont raw;                      // glyphs without text layout
    std::array<quint32, 256> glyphs{}; // glyph of each ISO 8859-1 byte (blank for controls)
    CellTiles tiles;
};

// The leading belongs to the cell, so the background of one row reaches down to the next.
int CellHeightOf(const TextMetrics& m) {
    return m.tmHeight + m.tmExternalLeading;
}

// Without a valid raw font the tiles stay as they are; DrawTextRun checks the raw font before it
// uses them.
void MakeTiles(FontEntry& entry) {
    if (entry.raw.isValid())
        entry.tiles = CellTiles(entry.raw, entry.glyphs, entry.metrics.tmAveCharWidth,
                                CellHeightOf(entry.metrics), entry.ascent);
}

std::map<FontHandle, FontEntry>& Fonts() {
    static std::map<FontHandle, FontEntry> fonts;
    return fonts;
}
// The number only goes up, so the handle of a deleted font isn't given to the next one.
FontHandle nextFont = 1;

bool FaceInstalled(const QString& face) {
    for (const QString& family : QFontDatabase::families())
        if (family.compare(face, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QColor ToQColor(Colour c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

// Control bytes have no glyph in a text font; they are drawn as blanks so
// that a run keeps one cell per byte.
QString ScreenText(const std::uint8_t* bytes, std::size_t count) {
    QString text(static_cast<qsizetype>(count), QChar(' '));
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t b = bytes[i];
        // Blank are 0x00 to 0x1F and 0x7F to 0x9F, the same bytes that get a blank's glyph in
        // CreateFontFromLogFont.
        if (b >= 0x20 && !(b >= 0x7F && b < 0xA0))
            text[static_cast<qsizetype>(i)] = QChar(ScreenCharacter(b));
    }
    return text;
}

// Counts a drawing by its top edge alone: with watchBottom at 32, one that starts at 31 counts and
// one that starts at 32 doesn't.
void NoteDrawing(MainWindowData& data, int top) {
    if (top < data.watchBottom) ++data.watchedDraws;
}

QFont BuildFont(const LogFont& logFont) {
    QString face = QString::fromLatin1(logFont.lfFaceName.substr(0, 31));
    if (face.compare("Fixedsys", Qt::CaseInsensitive) == 0 || face.isEmpty() ||
        !FaceInstalled(face))
        face = FallbackFace;
    QFont font(face);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // Whole-pixel advances keep every run on the cell grid.
    font.setHintingPreference(QFont::PreferFullHinting);
    // The sign of the height is dropped, so -16 and 16 both mean 16 pixels. Zero means 12, and the
    // result is held within 4 to 200.
    int pixels = std::abs(logFont.lfHeight);
    if (pixels == 0) pixels = 12;
    font.setPixelSize(std::clamp(pixels, 4, 200));
    // A weight of 0 stands for normal, 400; others are held within the 1 to 1000 that QFont
    // accepts.
    font.setWeight(static_cast<QFont::Weight>(
        std::clamp(logFont.lfWeight == 0 ? 400 : logFont.lfWeight, 1, 1000)));
    font.setItalic(logFont.lfItalic != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    return font;
}

TextMetrics MetricsOf(const QFontMetrics& metrics) {
    TextMetrics m;
    m.tmHeight = metrics.height();
    m.tmExternalLeading = std::max(0, metrics.leading());
    // Since the face is fixed-pitch, one letter gives the width for all. At least 1 keeps a cell
    // from having no width.
    m.tmAveCharWidth = std::max(1, metrics.horizontalAdvance(QChar('M')));
    return m;
}

} // namespace

bool FontFaceInstalled(const std::string& face) {
    return FaceInstalled(QString::fromStdString(face));
}

TextMetrics MeasureFont(const LogFont& logFont) {
    return MetricsOf(QFontMetrics(BuildFont(logFont)));
}

FontHandle CreateFontFromLogFont(const LogFont& logFont) {
    const QFont font = BuildFont(logFont);
    const QFontMetrics metrics(font);
    FontEntry entry;
    entry.font = font;
    entry.metrics = MetricsOf(metrics);
    entry.ascent = metrics.ascent();
    entry.raw = QRawFont::fromFont(font);
    if (entry.raw.isValid()) {
        // Each Latin-1 byte is one QChar of the same value, so position i in the string, and in
        // the glyph table filled from it, belongs to byte i. Control bytes keep the space and thus
        // get its glyph.
        QString all(256, QChar(' '));
        for (int i = 0x20; i < 256; ++i)
            if (!(i >= 0x7F && i < 0xA0)) all[i] = QChar(i);
        // Passed in as the room in the glyph array; Qt writes back the number of glyphs.
        int n = 256;
        entry.raw.glyphIndexesForChars(all.constData(), 256, entry.glyphs.data(), &n);
        MakeTiles(entry);
    }
    const FontHandle handle = nextFont++;
    Fonts()[handle] = entry;
    return handle;
}

void DeleteFontHandle(FontHandle font) {
    Fonts().erase(font);
}

TextMetrics GetFontMetrics(FontHandle font) {
    auto it = Fonts().find(font);
    return it == Fonts().end() ? TextMetrics{} : it->second.metrics;
}

// Changes the cell size only: the font and its ascent stay. The tiles were made for the old cell,
// so they are built again.
void OverrideFontMetrics(FontHandle font, const TextMetrics& metrics) {
    auto it = Fonts().find(font);
    if (it == Fonts().end()) return;
    it->second.metrics = metrics;
    MakeTiles(it->second);
}

QFont FontOf(FontHandle font) {
    auto it = Fonts().find(font);
    return it == Fonts().end() ? QApplication::font() : it->second.font;
}

// Same arithmetic as DialogBaseUnitsOf, applied to the application font; the two must agree for
// dialogs with and without a font size of their own to be laid out alike.
Point GetDialogBaseUnits() {
    const QFontMetrics metrics(QApplication::font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int width = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    return Point{std::max(1, width), std::max(1, metrics.height())};
}

// Tries three ways, quickest first: ready tiles, then glyphs placed by index, then text layout for
// a run with a character the face lacks. The last two fill the background themselves.
void DrawTextRun(WindowHandle window, FontHandle font, int x, int y, const std::uint8_t* bytes,
                 std::size_t count, Colour text, Colour background) {
    MainWindowData* data = DataOf(window);
    auto it = Fonts().find(font);
    if (!data || it == Fonts().end() || count == 0) return;
    // A std::map keeps its elements in place when others are added or erased, so this reference
    // survives fonts created while a pending frame is drawn.
    FontEntry& entry = it->second;
    QPainter& painter = BackingPainter(*data); // draws a pending frame first
    NoteDrawing(*data, y);
    bool allGlyphs = entry.raw.isValid();
    // Glyph index 0 is a font's missing glyph, so a single such byte sends the whole run through
    // text layout.
    for (std::size_t i = 0; i < count && allGlyphs; ++i)
        allGlyphs = entry.glyphs[bytes[i]] != 0;
    const QColor textColour = ToQColor(text), backgroundColour = ToQColor(background);
    // When Draw returns false the run is painted by the steps below.
    if (allGlyphs &&
        entry.tiles.Draw(painter, x, y, bytes, count, textColour.rgb(), backgroundColour.rgb()))
        return;
    // One cell for each byte: 80 bytes in cells 8 pixels wide clear 640 pixels.
    const int width = static_cast<int>(count) * entry.metrics.tmAveCharWidth;
    painter.fillRect(QRect(x, y, width, CellHeightOf(entry.metrics)), backgroundColour);
    painter.setPen(textColour);
    // A character the face lacks goes through text layout, which finds it
    // in another font.
    if (allGlyphs) {
        // The cell width is passed along as the spacing, so the glyphs stay on the grid without
        // any layout.
        std::vector<quint32> indexes(count);
        for (std::size_t i = 0; i < count; ++i)
            indexes[i] = entry.glyphs[bytes[i]];
        DrawGlyphRow(painter, entry.raw, QPoint(x, y + entry.ascent), indexes.data(), count,
                     entry.metrics.tmAveCharWidth);
        return;
    }
    painter.setFont(entry.font);
    painter.drawText(QPoint(x, y + entry.ascent), ScreenText(bytes, count));
}

void DrawCharacter(WindowHandle window, FontHandle font, int x, int y, char32_t character,
                   Colour text, Colour background) {
    MainWindowData* data = DataOf(window);
    auto it = Fonts().find(font);
    if (!data || it == Fonts().end()) return;
    const FontEntry& entry = it->second;
    QPainter& painter = BackingPainter(*data); // draws a pending frame first
    NoteDrawing(*data, y);
    const QRect cell(x, y, entry.metrics.tmAveCharWidth, CellHeightOf(entry.metrics));
    painter.fillRect(cell, ToQColor(background));
    painter.setPen(ToQColor(text));
    painter.setFont(entry.font);
    const char32_t text32[] = {character};
    // The clip keeps a character wider than its cell, perhaps from another font, off its
    // neighbours. The painter is shared with later calls, so the clip has to be taken off again.
    painter.save();
    painter.setClipRect(cell);
    painter.drawText(QPoint(x, y + entry.ascent), QString::fromUcs4(text32, 1));
    painter.restore();
}

void FillRectangle(WindowHandle window, const Rect& area, Colour colour) {
    MainWindowData* data = DataOf(window);
    if (!data) return;
    QPainter& painter = BackingPainter(*data);
    NoteDrawing(*data, area.top);
    painter.fillRect(QRect(area.left, area.top, area.Width(), area.Height()), ToQColor(colour));
}

void InvertRectangle(WindowHandle window, const Rect& area) {
    MainWindowData* data = DataOf(window);
    if (!data) return;
    // Exclusive or: inverting the same area twice restores it, and where two areas overlap the
    // overlap is back to normal. With x from 0 to 10 and then from 5 to 15, the part from 5 to 10
    // ends up not inverted.
    data->inverted ^= QRegion(area.left, area.top, area.Width(), area.Height());
    ScheduleShow(*data);
}

void DrawLine(WindowHandle window, int x1, int y1, int x2, int y2, Colour pen) {
    MainWindowData* data = DataOf(window);
    if (!data) return;
    // Pending drawing has to reach the image first, so that the line lies over it, and the painter
    // must be ended before the pixels are written directly.
    RunFlush(*data);
    EndBackingPainter(*data);
    NoteDrawing(*data, std::min(y1, y2));
    // Bresenham from the first point up to, but not including, the second:
    // a line from a point to itself paints nothing.
    const QRgb rgb = ToQColor(pen).rgb();
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    // err weighs the two directions against each other, with dy held negative. From (0,0) to (3,1)
    // it starts at 3 - 1 = 2, and the points painted are (0,0), (1,0) and (2,1).
    int err = dx + dy;
    int x = x1, y = y1;
    QImage& image = data->backing;
    const QSize logical = LogicalSize(image);
    while (x != x2 || y != y2) {
        // Each point covers its block of the image's pixels.
        if (x >= 0 && y >= 0 && x < logical.width() && y < logical.height()) {
            // The intersection keeps setPixel within the image. Points outside the logical size
            // are skipped, but the walk goes on, so a line may start or end beyond the edge.
            const QRect block = ImagePixels(image, QRect(x, y, 1, 1)) & image.rect();
            for (int py = block.top(); py <= block.bottom(); ++py)
                for (int px = block.left(); px <= block.right(); ++px)
                    image.setPixel(px, py, rgb);
        }
        // Taken once, before either step changes err, so that both tests judge the same point;
        // when both hold, the step is diagonal.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    ScheduleShow(*data);
}

void DrawBitmap16(WindowHandle window, int x, int y, int width, int height,
                  const std::uint8_t* pixels, const Colour* palette) {
    MainWindowData* data = DataOf(window);
    if (!data || width <= 0 || height <= 0) return;
    // Read as in DialogDrawBitmap16: a byte for each pixel, its low four bits choosing one of 16
    // colours. Both pointers must be valid here.
    QImage image(width, height, QImage::Format_RGB32);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            image.setPixel(column, row,
                           ToQColor(palette[pixels[row * width + column] & 0x0F]).rgb());
    QPainter& painter = BackingPainter(*data);
    NoteDrawing(*data, y);
    painter.drawImage(x, y, image);
}

void WatchDrawingAbove(WindowHandle window, int bottom) {
    // The count isn't reset, so a caller compares two readings of WatchedDrawings.
    if (MainWindowData* data = DataOf(window)) data->watchBottom = bottom;
}

unsigned long WatchedDrawings(WindowHandle window) {
    const MainWindowData* data = DataOf(window);
    return data ? data->watchedDraws : 0;
}

void RequestRedisplay(WindowHandle window) {
    if (MainWindowData* data = DataOf(window)) ScheduleShow(*data);
}

void SetDrawFlushHook(WindowHandle window, FlushHook hook) {
    if (MainWindowData* data = DataOf(window)) data->flush = hook;
}

Colour GetBackingPixel(WindowHandle window, int x, int y) {
    MainWindowData* data = DataOf(window);
    if (!data) return 0;
    // Drawing still pending is carried out first, so that the pixel read includes it.
    RunFlush(*data);
    EndBackingPainter(*data);
    const QSize logical = LogicalSize(data->backing);
    if (x < 0 || y < 0 || x >= logical.width() || y >= logical.height()) return 0;
    const QPoint pixel = ImagePixels(data->backing, QRect(x, y, 1, 1)).topLeft();
    QRgb rgb = data->backing.pixel(pixel);
    // The image holds the colours without inversion, so it is applied here. The mask flips red,
    // green and blue and leaves alpha: white 0xFFFFFFFF becomes black 0xFF000000.
    if (data->inverted.contains(QPoint(x, y))) rgb ^= 0x00FFFFFF;
    return MakeColour(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

} // namespace plat
