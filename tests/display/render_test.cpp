/*
 * Puts content on the screen by host records or by direct changes to the model, then judges the
 * drawing by counting pixels of an exact colour in the window's image. Cells are numbered by
 * buffer position, 80 to a row. The fixture starts the program and gives the display classes
 * distinct colours, so a colour in a cell tells how its field was classed. Host writes ask for a
 * repaint that is drawn later; reading a pixel brings it about, so the moment of the first read
 * matters.
 */
#include "display/inbound_support.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/caret.h"
#include "platform/drawing.h"
#include "platform/window.h"
#include "shell/render.h"
#include "support/program_fixture.h"
#include "tn3270/editing.h"

#include <gtest/gtest.h>

namespace {

using plat::Colour;
using plat::MakeColour;

// Pixels are compared for equality, so these must differ from one another and from Magenta.
constexpr Colour Background = MakeColour(0, 0, 64);
constexpr Colour UnprotectedDim = MakeColour(0, 255, 0);
constexpr Colour UnprotectedBright = MakeColour(255, 255, 255);
constexpr Colour ProtectedDim = MakeColour(0, 128, 255);
constexpr Colour ProtectedBright = MakeColour(255, 0, 0);
constexpr Colour Magenta = MakeColour(255, 0, 255);

class RenderTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // Today's look without the input line, which has a test of its own.
        WriteIni(std::string(OlderIniFont) + "[MRX3270]\nUNDERLINEINPUT=no\n");
        ASSERT_TRUE(Start());
        Settings.colours = {Background, UnprotectedDim, UnprotectedBright, ProtectedDim,
                            ProtectedBright};
        // The window's own background must match as well, or areas that are erased but not drawn
        // would not count as blank.
        plat::SetWindowBackground(MainWindow.window, Background);
        Pump();
    }

    // Columns start one pixel in from the left edge, and right and bottom are exclusive. Position
    // 85 is column 5 of row 1: x = 5 * CellWidth + 1, y = CellHeight.
    plat::Rect Cell(int p) const {
        const int x = (p % 80) * Screen.CellWidth + 1;
        const int y = (p / 80) * Screen.CellHeight;
        return {x, y, x + Screen.CellWidth, y + Screen.CellHeight};
    }
    // How many pixels of the cell have exactly this colour.
    int CountInCell(int p, Colour colour) const {
        const plat::Rect r = Cell(p);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += plat::GetBackingPixel(MainWindow.window, x, y) == colour;
        return n;
    }
    // One pixel of another shade, even from a smoothed glyph edge, makes a cell not blank.
    bool CellBlank(int p) const {
        return CountInCell(p, Background) == Screen.CellWidth * Screen.CellHeight;
    }
};

TEST_F(RenderTest, EachDisplayClassHasItsColourAndBlanksWhereNothingShows) {
    // An attribute takes a position of its own, which is drawn blank. Bit 0x20 protects; the bits
    // 0x0C choose the display: 0x08 (0xC8, 0xE8) is intensified, 0x0C (0x4C, 0xEC) hides the text.
    Feed(Record{0xF5, 0x00}
             .SF(0x40)
             .Text("HH") // 0: unprotected normal, 1-2
             .SF(0xC8)
             .Text("HH") // 3: unprotected intensified, 4-5
             .SF(0x60)
             .Text("HH") // 6: protected normal, 7-8
             .SF(0xE8)
             .Text("HH") // 9: protected intensified, 10-11
             .SF(0x4C)
             .Text("HH") // 12: non-display, 13-14
             .SF(0xEC)
             .Text("HH") // 15: protected non-display, 16-17
             .SF(0x40)
             .Raw({0x00, 0x00})
             .Text("H")); // 18: nulls at 19-20, 21
    const struct {
        int position;
        Colour colour;
    } shown[] = {{1, UnprotectedDim},    {2, UnprotectedDim},   {4, UnprotectedBright},
                 {5, UnprotectedBright}, {7, ProtectedDim},     {8, ProtectedDim},
                 {10, ProtectedBright},  {11, ProtectedBright}, {21, UnprotectedDim}};
    for (auto s : shown) {
        EXPECT_GT(CountInCell(s.position, s.colour), 0) << s.position;
        // Some background must remain, or a filled block would pass for a letter.
        EXPECT_GT(CountInCell(s.position, Background), 0) << s.position;
    }
    for (int p : {0, 3, 6, 9, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 1919})
        EXPECT_TRUE(CellBlank(p)) << p;
}

TEST_F(RenderTest, ScreenWithoutFieldsIsUnprotectedNormal) {
    Feed(Record{0xF5, 0x00}.SBA(1000).Text("H"));
    EXPECT_GT(CountInCell(1000, UnprotectedDim), 0);
    EXPECT_TRUE(CellBlank(999));
}

TEST_F(RenderTest, PositionsBeforeTheFirstFieldTakeTheLastFieldsColour) {
    // The buffer wraps, so position 0 belongs to the field that starts at 1900 and is protected
    // intensified.
    Feed(Record{0xF5, 0x00}.Text("H").SBA(100).SF(0x40).Text("H").SBA(1900).SF(0xE8).Text("H"));
    EXPECT_GT(CountInCell(0, ProtectedBright), 0);
    EXPECT_GT(CountInCell(101, UnprotectedDim), 0);
    EXPECT_GT(CountInCell(1901, ProtectedBright), 0);
}

TEST_F(RenderTest, DupAndFieldMarkAreDrawnWithAnOverbar) {
    Screen.CharBuffer[5] = 0x1C;
    Screen.CharBuffer[6] = 0x1E;
    RepaintScreen();
    // The screen has no fields here, so the colour is that of unprotected normal. A bar one pixel
    // high gives at most CellWidth pixels; more than that means a glyph is drawn too.
    for (int p : {5, 6}) {
        const plat::Rect r = Cell(p);
        // The bar across the top of the cell, in the field's colour.
        EXPECT_EQ(
            plat::GetBackingPixel(MainWindow.window, r.left + Screen.CellWidth / 2, r.top + 1),
            UnprotectedDim)
            << p;
        // And the glyph below it.
        EXPECT_GT(Screen.CellWidth * Screen.CellHeight - CountInCell(p, Background),
                  Screen.CellWidth)
            << p;
    }
}

TEST_F(RenderTest, StatusLineIsMagentaOnTheRowBelowTheScreen) {
    SetStatusText(0, "HHHH");
    PaintStatusLine();
    const int y = Screen.ScreenRows * Screen.CellHeight;
    int magenta = 0;
    for (int dy = 0; dy < Screen.CellHeight; ++dy)
        for (int x = 1; x < 1 + 4 * Screen.CellWidth; ++x)
            magenta += plat::GetBackingPixel(MainWindow.window, x, y + dy) == Magenta;
    EXPECT_GT(magenta, 4);

    // A host write draws the status line too, with its indicator blanked.
    SetStatusText(50, "x SYS ");
    Feed(Record{0xF1, 0x00});
    const int x50 = 50 * Screen.CellWidth + 1;
    // ASSERT ends the test at the first wrong pixel instead of reporting hundreds.
    for (int dy = 0; dy < Screen.CellHeight; ++dy)
        for (int x = x50; x < x50 + 6 * Screen.CellWidth; ++x)
            ASSERT_EQ(plat::GetBackingPixel(MainWindow.window, x, y + dy), Background);
}

TEST_F(RenderTest, CaretStandsOnTheCursorCell) {
    plat::SetFocus(MainWindow.window);
    plat::CreateCaret(MainWindow.window, Screen.CellWidth, Screen.CellHeight);
    MainWindow.CaretState = 2;
    plat::ShowCaret(MainWindow.window);
    Feed(Record{0xF5, 0x00}.SBA(85).IC());
    const plat::CaretInfo caret = plat::GetCaretInfo();
    EXPECT_EQ(caret.x, 5 * Screen.CellWidth + 1);
    EXPECT_EQ(caret.y, Screen.CellHeight);
    EXPECT_TRUE(caret.visible);

    // After a paint request that erased the window as well; the screen is drawn again.
    Feed(Record{0xF1, 0x00}.Text("H"));
    // Moved away on purpose, so that the paint has to put the caret back on position 85.
    plat::SetCaretPos(0, 0);
    plat::InvalidateWindow(MainWindow.window, true);
    plat::UpdateWindow(MainWindow.window);
    EXPECT_GT(CountInCell(85, UnprotectedDim), 0);
    EXPECT_EQ(plat::GetCaretInfo().x, 5 * Screen.CellWidth + 1);
    EXPECT_EQ(plat::GetCaretInfo().y, Screen.CellHeight);
    EXPECT_TRUE(plat::GetCaretInfo().visible);
}

// The full repaint is drawn later, but what it draws is the screen as it was
// when it was asked for.
TEST_F(RenderTest, DeferredRepaintShowsTheScreenAsItWasAskedFor) {
    Feed(Record{0xF5, 0x00}.Text("HHH"));
    // No pixel has been read since the write, so its repaint is still waiting when the model is
    // cleared.
    ClearScreenModel(); // as the Clear key does: the model changes, nothing is drawn
    EXPECT_GT(CountInCell(0, UnprotectedDim), 0);
    EXPECT_GT(CountInCell(2, UnprotectedDim), 0);
}

TEST_F(RenderTest, RangeOfAFieldThatWrapsIsDrawnAtBothEnds) {
    Feed(Record{0xF5, 0x00}.SBA(1900).SF(0xC8).SBA(10).SF(0x60));
    // This read also draws the repaint the write asked for; what appears after it comes from
    // RepaintRange.
    EXPECT_TRUE(CellBlank(1919));
    Screen.CharBuffer[1919] = 'H';
    Screen.CharBuffer[0] = 'H';
    Screen.CharBuffer[5] = 'H'; // outside the range: not drawn
    // A start above the end means the range runs over the end of the buffer: 1915 to 1919, then on
    // from 0. Position 5 is in the same field, so its staying blank shows the limit of the range,
    // not of the field.
    Screen.RepaintStart = 1915;
    Screen.RepaintEnd = 3;
    Screen.CursorAddress = 1;
    RepaintRange();
    EXPECT_GT(CountInCell(1919, UnprotectedBright), 0);
    EXPECT_GT(CountInCell(0, UnprotectedBright), 0);
    EXPECT_TRUE(CellBlank(5));
    EXPECT_EQ(Screen.CaretX, Screen.CellWidth + 1);
}

TEST_F(RenderTest, UnderlineOptionMarksTheCellsOfInputFieldsOnly) {
    // 0 protected "P", 2 unprotected "U" and a blank, 5 protected again.
    const Record screen = Record{0xF5, 0x00}.SF(0x60).Text("P").SF(0x40).Text("U").SBA(5).SF(0x60);
    // Counts the pixels that are not background in the lowest pixel row of a cell: CellWidth with
    // an underline, 0 without, as the letters used here do not reach that row.
    auto bottomLine = [this](int p) {
        const plat::Rect r = Cell(p);
        int n = 0;
        for (int x = r.left; x < r.right; ++x)
            n += plat::GetBackingPixel(MainWindow.window, x, r.bottom - 1) != Background;
        return n;
    };
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        Settings.underlineInput = on ? "yes" : "no";
        Feed(screen);
        for (int p : {3, 4}) // the field's text and its blank
            EXPECT_EQ(bottomLine(p), on ? Screen.CellWidth : 0) << p;
        for (int p : {0, 1, 2, 5, 6}) // attributes and protected cells
            EXPECT_EQ(bottomLine(p), 0) << p;
        // Typing redraws the range with its line.
        Screen.CursorAddress = 4;
        TypeChar('x', 0);
        EXPECT_EQ(bottomLine(4), on ? Screen.CellWidth : 0);
    }
}

} // namespace
