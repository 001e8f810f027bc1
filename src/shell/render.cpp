// The screen is drawn into the window's backing image. A full repaint only
// records a copy of what it would draw; the platform's flush hook draws it
// just before the image is shown, read or drawn on otherwise. A burst of
// host writes thus costs one drawing, and what the user sees is exactly
// what drawing at once would have shown.
#include "shell/render.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/caret.h"
#include "platform/drawing.h"
#include "platform/window.h"
#include "shell/render_cells.h"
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
    bool underlineInput = false;
    int rows = 0, size = 0;
    std::array<std::uint8_t, MaxScreenSize> chars{};
    std::array<std::uint8_t, MaxScreenSize> attrs{};
    std::array<std::uint8_t, StatusLineLength> status{};
};

PendingFrame frame;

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
    return std::clamp(Screen.ScreenSize, 0, MaxScreenSize);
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

void DrawFrame(const PendingFrame& f) {
    const CellGeometry& g = f.geometry;
    RunPainter painter(g);
    const std::uint8_t* chars = f.chars.data();
    const std::uint8_t* attrs = f.attrs.data();
    int displayClass = ClassInForce(attrs, f.size, f.size - 1);
    bool input = UnderlinedField(AttributeInForce(attrs, f.size, f.size - 1), f.underlineInput);
    plat::Colour colour = ClassColour(f.colours, displayClass);
    for (int p = 0; p < f.size; ++p) {
        std::uint8_t glyph = ' ';
        bool overbar = false;
        const bool attribute = (attrs[p] & 0xC0) != 0;
        if (attribute) {
            displayClass = DisplayClassOf(attrs[p]);
            input = UnderlinedField(attrs[p], f.underlineInput);
            // A non-display field is all blanks: it keeps the run's colour.
            if (displayClass != 0) colour = ClassColour(f.colours, displayClass);
        } else if (displayClass != 0) {
            glyph = GlyphOf(chars[p], overbar);
        }
        painter.Add(p, glyph, overbar, colour, input && !attribute);
    }
    painter.Finish();
    DrawStatusLine(g, f.rows, f.status);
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
        // The range lies within one field: one colour for all of it.
        const int displayClass = ClassInForce(attrs, size, start);
        const bool input =
            UnderlinedField(AttributeInForce(attrs, size, start), IsYes(Settings.underlineInput));
        const plat::Colour colour = ClassColour(Settings.colours, displayClass);
        RunPainter painter(g);
        for (int p = start;; p = p + 1 >= size ? 0 : p + 1) {
            bool overbar = false;
            const bool attribute = (attrs[p] & 0xC0) != 0;
            const std::uint8_t glyph =
                (displayClass == 0 || attribute) ? ' ' : GlyphOf(chars[p], overbar);
            painter.Add(p, glyph, overbar, colour, input && !attribute);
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
