// The screen is drawn into the window's backing image. A full repaint only
// records a copy of what it would draw; the platform's flush hook draws it
// just before the image is shown, read or drawn on otherwise. A burst of
// host writes thus costs one drawing, and what the user sees is exactly
// what drawing at once would have shown.
#include "shell/render.h"

#include "core/code_tables.h"
#include "core/extended_attributes.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/terminal_model.h"
#include "platform/caret.h"
#include "platform/drawing.h"
#include "platform/window.h"
#include "shell/render_cells.h"
#include "shell/render_style.h"
#include "shell/status_row.h"
#include "shell/window_fit.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr plat::Colour StatusColour = plat::MakeColour(255, 0, 255);

// Everything a full repaint draws, taken when it is asked for.
struct PendingFrame {
    bool pending = false;
    CellGeometry geometry;
    ColourSet colours;
    bool underlineInput = false; // the cells of input fields get their line
    int rows = 0, size = 0;
    std::array<std::uint8_t, PlaneSize> chars{};
    std::array<std::uint8_t, PlaneSize> attrs{};
    std::array<std::uint8_t, StatusLineLength> status{};
    // The extended data stream's attributes, for the types that take them.
    bool extended = false;
    bool colour = false;
    std::array<CharacterAttributes, PlaneSize> cells{};
    std::array<FieldAttributes, PlaneSize> fields{};
};

PendingFrame frame;

// The blink phase: blinking characters are shown while it is set.
bool blinkShown = true;
// The last drawing showed blinking cells, so the blink tick has work.
bool blinkOnScreen = false;

// One cell as a frame draws it.
struct DrawnCell {
    std::uint8_t glyph = 0;
    bool overbar = false;
    bool escaped = false;
    std::uint8_t lines = 0;
    plat::Colour foreground = 0;
    plat::Colour background = 0;
    bool operator==(const DrawnCell&) const = default;
};

// Takes the cells of a frame as the painter would draw them.
class CellCollector {
  public:
    CellCollector(DrawnCell* cells, plat::Colour background) : to(cells), screen(background) {}
    void Add(int p, std::uint8_t glyph, bool overbar, plat::Colour colour) {
        Add(p, glyph, overbar, colour, screen, 0, false);
    }
    void Add(int p, std::uint8_t glyph, bool overbar, plat::Colour colour, plat::Colour background,
             std::uint8_t lines, bool escaped) {
        to[p] = {glyph, overbar, escaped, lines, colour, background};
    }
    void Finish() {}

  private:
    DrawnCell* to;
    plat::Colour screen;
};

// What the backing image holds of the screen since the last frame: a frame
// draws only the rows that differ, unless something else drew there.
struct ShownScreen {
    bool valid = false;
    plat::WindowHandle window = plat::NoWindow;
    plat::FontHandle font = plat::NoFont;
    int cellWidth = 0, cellHeight = 0, columns = 0, size = 0;
    unsigned long drawings = 0;
    std::array<DrawnCell, PlaneSize> cells{};
};
ShownScreen shown;
std::array<DrawnCell, PlaneSize> next;

bool StillShown(const CellGeometry& g, int size) {
    return shown.valid && shown.window == g.window && shown.font == g.font &&
           shown.cellWidth == g.cellWidth && shown.cellHeight == g.cellHeight &&
           shown.columns == g.columns && shown.size == size &&
           shown.drawings == plat::WatchedDrawings(g.window);
}

// The planes and attributes one drawing of extended cells reads.
struct CellSource {
    const std::uint8_t* chars;
    const std::uint8_t* attrs;
    const CharacterAttributes* cells;
    const FieldAttributes* fields;
    int size;
    bool colour;
    const ColourSet* colours;
    bool underlineInput;
};

// Input fields are underlined, when the option says so, on a screen that
// has fields at all.
bool UnderlinesInput(bool option, const std::uint8_t* attrs, int size) {
    if (!option) return false;
    for (int p = 0; p < size; ++p)
        if (attrs[p] & 0xC0) return true;
    return false;
}

CellSource SourceOf(const PendingFrame& f) {
    return {f.chars.data(), f.attrs.data(),
            f.cells.data(), f.fields.data(),
            f.size,         f.colour,
            &f.colours,     UnderlinesInput(f.underlineInput, f.attrs.data(), f.size)};
}

CellSource CurrentSource(int size) {
    return {Screen.CharBuffer.data(),
            Screen.AttrBuffer.data(),
            Extended.cells.data(),
            Extended.fields.data(),
            size,
            Terminal.model.colour,
            &Settings.colours,
            UnderlinesInput(IsYes(Settings.underlineInput), Screen.AttrBuffer.data(), size)};
}

FieldPaint FieldPaintAt(const CellSource& s, int p) {
    FieldPaint field;
    field.displayClass = DisplayClassOf(s.attrs[p]);
    field.isProtected = (s.attrs[p] & 0x20) != 0;
    field.extended = s.fields[p];
    return field;
}

// The field in force at p: that of the nearest attribute position at or
// before p, round the whole screen; an unprotected normal field without any.
FieldPaint FieldInForce(const CellSource& s, int p) {
    for (int n = 0; n < s.size; ++n, p = p == 0 ? s.size - 1 : p - 1)
        if (s.attrs[p] & 0xC0) return FieldPaintAt(s, p);
    return {};
}

// The paint of the last cell worked out: the cells of a field mostly share
// their character attributes, and so their paint.
struct LastPaint {
    bool valid = false; // cleared where a new field starts
    CharacterAttributes cell{};
    CellPaint paint{};
};

// Adds the cell at p, in 'field', to the painter; 'onlyBlinking' skips the
// cells that do not blink.
template <typename Sink>
void AddExtendedCell(const CellSource& s, Sink& painter, int p, const FieldPaint& field,
                     bool onlyBlinking, LastPaint& last) {
    const int size = s.size;
    if (s.attrs[p] & 0xC0) {
        if (onlyBlinking) return;
        const CellPaint paint = AttributePaint(*s.colours);
        painter.Add(p, ' ', false, paint.foreground, paint.background, 0, false);
        return;
    }
    const CharacterAttributes& cell = s.cells[p];
    if (!last.valid || !(last.cell == cell)) {
        last.paint = PaintOf(*s.colours, s.colour, field, cell);
        last.cell = cell;
        last.valid = true;
    }
    const CellPaint& paint = last.paint;
    if (paint.blink) blinkOnScreen = true;
    if (onlyBlinking && !paint.blink) return;
    std::uint8_t lines = paint.lines;
    if (s.underlineInput && !field.isProtected) lines |= LineUnder;
    if (const std::uint8_t outline = field.extended.outline) {
        lines |= outline & (LineUnder | LineOver);
        if (s.attrs[p == 0 ? size - 1 : p - 1] & 0xC0) lines |= outline & LineLeft;
        if (s.attrs[p + 1 >= size ? 0 : p + 1] & 0xC0) lines |= outline & LineRight;
    }
    bool overbar = false;
    std::uint8_t glyph = ' ';
    bool escaped = false;
    if (field.displayClass != 0 && (blinkShown || !paint.blink)) {
        const std::uint8_t set =
            cell.characterSet != 0 ? cell.characterSet : field.extended.characterSet;
        escaped = set == CharacterSetApl && s.chars[p] != 0;
        glyph = escaped ? CodeTables.AsciiToEbcdic[s.chars[p]] : GlyphOf(s.chars[p], overbar);
    }
    painter.Add(p, glyph, overbar, paint.foreground, paint.background, lines, escaped);
}

template <typename Sink>
void DrawExtendedCells(const CellSource& s, Sink& painter, bool onlyBlinking) {
    FieldPaint field = FieldInForce(s, s.size - 1);
    LastPaint last;
    for (int p = 0; p < s.size; ++p) {
        if (s.attrs[p] & 0xC0) {
            field = FieldPaintAt(s, p);
            last.valid = false;
        }
        AddExtendedCell(s, painter, p, field, onlyBlinking, last);
    }
    painter.Finish();
}

CellGeometry CurrentGeometry() {
    CellGeometry g;
    g.window = MainWindow.window;
    g.font = MainWindow.screenFont;
    g.cellWidth = Screen.CellWidth;
    g.cellHeight = Screen.CellHeight;
    g.columns = std::max(1, Screen.ScreenColumns);
    g.background = Settings.colours.background;
    return g;
}

int ScreenSizeInPlanes() {
    return std::clamp(Screen.ScreenSize, 0, PlaneSize);
}

void CopyStatusLine(std::array<std::uint8_t, StatusLineLength>& to) {
    ComposeStatusRow(to.data(), StatusLineLength);
}

void DrawStatusLine(const CellGeometry& g, int rows,
                    const std::array<std::uint8_t, StatusLineLength>& status) {
    plat::DrawTextRun(g.window, g.font, 1, rows * g.cellHeight, status.data(), status.size(),
                      StatusColour, g.background);
}

// The attribute in force at p: the nearest attribute position at or before
// p, round the whole screen; 0 on a screen without fields.
std::uint8_t AttributeInForce(const std::uint8_t* attrs, int size, int p) {
    for (int n = 0; n < size; ++n, p = p == 0 ? size - 1 : p - 1)
        if (attrs[p] & 0xC0) return attrs[p];
    return 0;
}

// Display class in force at p; 1 on a screen without fields.
int ClassInForce(const std::uint8_t* attrs, int size, int p) {
    const std::uint8_t a = AttributeInForce(attrs, size, p);
    return a ? DisplayClassOf(a) : 1;
}

// The line of a cell in a field with this attribute.
std::uint8_t InputLine(std::uint8_t attribute, bool option) {
    return UnderlinedField(attribute, option) ? LineUnder : 0;
}

// Every cell of the frame is worked out; the rows that differ from what the
// window shows are drawn.
void DrawFrame(const PendingFrame& f) {
    const CellGeometry& g = f.geometry;
    CellCollector sink(next.data(), g.background);
    if (f.extended) {
        blinkOnScreen = false;
        DrawExtendedCells(SourceOf(f), sink, false);
    } else {
        const std::uint8_t* chars = f.chars.data();
        const std::uint8_t* attrs = f.attrs.data();
        int displayClass = ClassInForce(attrs, f.size, f.size - 1);
        std::uint8_t line =
            InputLine(AttributeInForce(attrs, f.size, f.size - 1), f.underlineInput);
        plat::Colour colour = ClassColour(f.colours, displayClass);
        for (int p = 0; p < f.size; ++p) {
            std::uint8_t glyph = ' ';
            bool overbar = false;
            const bool attribute = (attrs[p] & 0xC0) != 0;
            if (attribute) {
                displayClass = DisplayClassOf(attrs[p]);
                line = InputLine(attrs[p], f.underlineInput);
                // A non-display field is all blanks: it keeps the run's colour.
                if (displayClass != 0) colour = ClassColour(f.colours, displayClass);
            } else if (displayClass != 0) {
                glyph = GlyphOf(chars[p], overbar);
            }
            sink.Add(p, glyph, overbar, colour, g.background, attribute ? 0 : line, false);
        }
    }
    const bool all = !StillShown(g, f.size);
    plat::WatchDrawingAbove(g.window, f.rows * g.cellHeight);
    RunPainter painter(g);
    for (int start = 0; start < f.size; start += g.columns) {
        const int end = std::min(start + g.columns, f.size);
        if (!all &&
            std::equal(next.begin() + start, next.begin() + end, shown.cells.begin() + start))
            continue;
        for (int p = start; p < end; ++p) {
            const DrawnCell& c = next[static_cast<std::size_t>(p)];
            painter.Add(p, c.glyph, c.overbar, c.foreground, c.background, c.lines, c.escaped);
        }
    }
    painter.Finish();
    DrawStatusLine(g, f.rows, f.status);
    std::copy_n(next.begin(), f.size, shown.cells.begin());
    shown.valid = true;
    shown.window = g.window;
    shown.font = g.font;
    shown.cellWidth = g.cellWidth;
    shown.cellHeight = g.cellHeight;
    shown.columns = g.columns;
    shown.size = f.size;
    shown.drawings = plat::WatchedDrawings(g.window);
}

void FlushPendingFrame() {
    if (!frame.pending) return;
    frame.pending = false;
    DrawFrame(frame);
}

// Records the whole screen and the status line for the next flush.
void RecordFrame(plat::WindowHandle window) {
    frame.geometry = CurrentGeometry();
    frame.geometry.window = window;
    frame.colours = Settings.colours;
    frame.underlineInput = IsYes(Settings.underlineInput);
    frame.rows = Screen.ScreenRows;
    frame.size = ScreenSizeInPlanes();
    const auto size = static_cast<std::size_t>(frame.size);
    std::memcpy(frame.chars.data(), Screen.CharBuffer.data(), size);
    std::memcpy(frame.attrs.data(), Screen.AttrBuffer.data(), size);
    CopyStatusLine(frame.status);
    frame.extended = TakesExtendedOrders();
    frame.colour = Terminal.model.colour;
    if (frame.extended) {
        std::copy_n(Extended.cells.begin(), size, frame.cells.begin());
        std::copy_n(Extended.fields.begin(), size, frame.fields.begin());
    }
    frame.pending = true;
    plat::SetDrawFlushHook(frame.geometry.window, FlushPendingFrame);
}

void PlaceCaretOnCursor() {
    UpdateCaretPosition();
    const plat::CaretInfo caret = plat::GetCaretInfo();
    if (caret.exists && (caret.x != Screen.CaretX || caret.y != Screen.CaretY))
        plat::SetCaretPos(Screen.CaretX, Screen.CaretY);
}

} // namespace

void PaintScreen(plat::WindowHandle window) {
    plat::ShowScrollBar(window, false);
    shown.valid = false; // a paint request draws everything
    RecordFrame(window);
    UpdateCaretPosition();
}

void RepaintScreen() {
    if (plat::IsWindowAlive(MainWindow.window)) {
        RecordFrame(MainWindow.window);
        // Shown, not repainted: a paint request would come after graphics
        // drawn later in the same read and wipe them.
        plat::RequestRedisplay(MainWindow.window);
    }
    PlaceCaretOnCursor();
}

void RepaintRange() {
    const plat::WindowHandle window = MainWindow.window;
    plat::HideCaret(window);
    const int size = ScreenSizeInPlanes();
    if (size > 0 && plat::IsWindowAlive(window)) {
        const CellGeometry g = CurrentGeometry();
        const int start = std::clamp(Screen.RepaintStart, 0, size - 1);
        const int end = std::clamp(Screen.RepaintEnd, 0, size - 1);
        const std::uint8_t* chars = Screen.CharBuffer.data();
        const std::uint8_t* attrs = Screen.AttrBuffer.data();
        if (TakesExtendedOrders()) {
            const CellSource source = CurrentSource(size);
            const FieldPaint field = FieldInForce(source, start);
            RunPainter painter(g);
            LastPaint last;
            for (int p = start;; p = p + 1 >= size ? 0 : p + 1) {
                AddExtendedCell(source, painter, p, field, false, last);
                if (p == end) break;
            }
            painter.Finish();
            UpdateCaretPosition();
            plat::SetCaretPos(Screen.CaretX, Screen.CaretY);
            plat::ShowCaret(window);
            RefreshCursorPosition();
            return;
        }
        // The range lies within one field: one colour for all of it.
        const int displayClass = ClassInForce(attrs, size, start);
        const std::uint8_t line =
            InputLine(AttributeInForce(attrs, size, start), IsYes(Settings.underlineInput));
        const plat::Colour colour = ClassColour(Settings.colours, displayClass);
        RunPainter painter(g);
        for (int p = start;; p = p + 1 >= size ? 0 : p + 1) {
            bool overbar = false;
            const bool attribute = (attrs[p] & 0xC0) != 0;
            const std::uint8_t glyph =
                (displayClass == 0 || attribute) ? ' ' : GlyphOf(chars[p], overbar);
            painter.Add(p, glyph, overbar, colour, g.background, attribute ? 0 : line, false);
            if (p == end) break;
        }
        painter.Finish();
    }
    UpdateCaretPosition();
    plat::SetCaretPos(Screen.CaretX, Screen.CaretY);
    plat::ShowCaret(window);
    RefreshCursorPosition();
}

void PaintStatusLine() {
    // Insert mode shows in the caret's shape as well as on the status row.
    ShapeCaret();
    // A full frame still to be drawn carries the status line with it.
    if (frame.pending && frame.geometry.window == MainWindow.window) {
        CopyStatusLine(frame.status);
        return;
    }
    if (!plat::IsWindowAlive(MainWindow.window)) return;
    std::array<std::uint8_t, StatusLineLength> status{};
    CopyStatusLine(status);
    DrawStatusLine(CurrentGeometry(), Screen.ScreenRows, status);
}

void BlinkTick() {
    blinkShown = !blinkShown;
    if (!blinkOnScreen || !TakesExtendedOrders() || !plat::IsWindowAlive(MainWindow.window)) return;
    FlushPendingFrame();
    const int size = ScreenSizeInPlanes();
    if (size == 0) return;
    // Only the blinking cells are drawn again.
    const CellGeometry g = CurrentGeometry();
    RunPainter painter(g);
    DrawExtendedCells(CurrentSource(size), painter, true);
}

bool BlinkPhaseShown() {
    return blinkShown;
}
