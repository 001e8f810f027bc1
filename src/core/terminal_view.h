// The one door from protocol code to a display. The shell implements it
// with the real window; tests and fuzzers install plain recording code, and
// without any view the calls do nothing. Protocol code changes the models
// in core and then says here what the display has to show again.
#pragma once

#include "platform/win_types.h"

#include <cstddef>
#include <cstdint>

class TerminalView {
  public:
    virtual ~TerminalView() = default;

    // The 3270 screen, drawn from the screen model: all of it, the range
    // Screen.DirtyStart..DirtyEnd, or the status row.
    virtual void RepaintScreen() = 0;
    virtual void RepaintRange() = 0;
    virtual void PaintStatusLine() = 0;

    // The caret on the 3270 screen, in pixels of the cell grid.
    virtual void SetCaretPos(int x, int y) = 0;
    virtual void HideCaret() = 0;
    virtual void ShowCaret() = 0;

    // The system beep; the BEEP setting is applied before the call.
    virtual void Beep() = 0;

    // MessageLogAppend added a line that should be seen now.
    virtual void LogGrew() = 0;

    // Mode changes: the 3270 view's menus shown and painted at once; its
    // push buttons; the line-mode menus with the buttons gone; the buttons
    // gone and the window fitted to what remains.
    virtual void Entered3270Mode() = 0;
    virtual void CreateButtonBars() = 0;
    virtual void ReturnedToLineMode() = 0;
    virtual void DestroyButtonBars() = 0;
    // The host chose the other of the default and alternate screen sizes:
    // the window is laid out again for the new geometry.
    virtual void ScreenSizeChanged() = 0;

    // Transparent data and graphics, in pixels: a run of characters and a
    // line whose end point stays unpainted.
    virtual void DrawTextRun(int x, int y, const std::uint8_t* text, std::size_t count,
                             plat::Colour foreground, plat::Colour background) = 0;
    virtual void DrawLine(int x1, int y1, int x2, int y2, plat::Colour colour) = 0;
    // Lines one after the other, as DrawLine draws each: the lines of a
    // character of graphics text, or a picture drawn again.
    struct Line {
        int x1, y1, x2, y2;
        plat::Colour colour;
    };
    virtual void DrawLines(const Line* lines, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            DrawLine(lines[i].x1, lines[i].y1, lines[i].x2, lines[i].y2, lines[i].colour);
    }
    // The graphics page erase.
    virtual void FillArea(const plat::Rect& area, plat::Colour colour) = 0;
};

// Does nothing: the view while none is installed, and a base for views
// that record only what they need.
class SilentView : public TerminalView {
  public:
    void RepaintScreen() override {}
    void RepaintRange() override {}
    void PaintStatusLine() override {}
    void SetCaretPos(int, int) override {}
    void HideCaret() override {}
    void ShowCaret() override {}
    void Beep() override {}
    void LogGrew() override {}
    void Entered3270Mode() override {}
    void CreateButtonBars() override {}
    void ReturnedToLineMode() override {}
    void DestroyButtonBars() override {}
    void ScreenSizeChanged() override {}
    void DrawTextRun(int, int, const std::uint8_t*, std::size_t, plat::Colour,
                     plat::Colour) override {}
    void DrawLine(int, int, int, int, plat::Colour) override {}
    // A view that records lines overrides DrawLine and DrawLines both.
    void DrawLines(const Line*, std::size_t) override {}
    void FillArea(const plat::Rect&, plat::Colour) override {}
};

// The view in use; a silent one while none is installed.
TerminalView& View();
// Installs a view (nullptr: the silent one again); the caller keeps it alive.
void SetTerminalView(TerminalView* view);
