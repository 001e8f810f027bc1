// The mouse: a drag highlights a stream of cells by inverting them, a click
// moves the cursor, a click that activates the window does nothing.
#include "core/screen_model.h"
#include "core/session.h"
#include "platform/drawing.h"
#include "platform/qt_main_window.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "selection_fixture.h"
#include "shell/layout.h"
#include "shell/render.h"
#include "shell/selection.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using MouseSelectionTest = SelectionTest;

// Samples the middle of a cell in the window's backing image: with cells of 8 by 16 pixels, row 1
// column 5 reads the pixel (44, 24). The middle may fall on a glyph or on background, so a reading
// compares well with an earlier one of the same cell, or with another cell when both are blank.
plat::Colour CellPixel(int row, int column) {
    return plat::GetBackingPixel(MainWindow.window,
                                 column * Screen.CellWidth + Screen.CellWidth / 2,
                                 row * Screen.CellHeight + Screen.CellHeight / 2);
}

struct Cell {
    int row, column;
    bool inverted;
};

TEST_F(MouseSelectionTest, DragInvertsTheStreamOfCellsAndClearingRestoresThem) {
    StartIn3270();
    // The cells lie on the edges of the stream from (1,5) to (3,2): both end cells belong to it,
    // as do the end of row 1 and the start of row 2. Just outside are (1,4) and (3,3), and (0,5)
    // shares the start column one row too high.
    const std::vector<Cell> cells = {
        {1, 5, true}, {1, 79, true}, {2, 0, true},  {2, 40, true},
        {3, 2, true}, {1, 4, false}, {3, 3, false}, {0, 5, false},
    };
    std::vector<plat::Colour> before;
    for (const Cell& c : cells)
        before.push_back(CellPixel(c.row, c.column));

    Mouse(plat::WM_LBUTTONDOWN, 1, 5);
    Mouse(plat::WM_MOUSEMOVE, 2, 70);
    Mouse(plat::WM_MOUSEMOVE, 3, 2);
    Mouse(plat::WM_LBUTTONUP, 3, 2);
    // Positions count cells row by row, 80 to a row: 1 * 80 + 5 = 85 and 3 * 80 + 2 = 242. The end
    // is the last selected cell, not the one after it.
    EXPECT_EQ(Selection.SelectionState, SelectionSelected);
    EXPECT_EQ(Selection.SelectionStart, 85);
    EXPECT_EQ(Selection.SelectionEnd, 242);
    // Inverting flips all 24 colour bits, so 0x000000 becomes 0xFFFFFF. Applying it twice gives
    // the old colour back, which is why a cell inverted once too often would show here as
    // unchanged.
    for (std::size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ(CellPixel(cells[i].row, cells[i].column),
                  cells[i].inverted ? (before[i] ^ 0xFFFFFFu) : before[i])
            << cells[i].row << "," << cells[i].column;

    ClearSelection();
    EXPECT_EQ(Selection.SelectionState, SelectionIdle);
    EXPECT_FALSE(Enabled(IDM_COPY));
    for (std::size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ(CellPixel(cells[i].row, cells[i].column), before[i]);
}

TEST_F(MouseSelectionTest, DraggingBackwardsCopiesTheSameText) {
    StartIn3270();
    Put(1, 5, "FROM");
    Put(3, 0, "TO");
    Drag(1, 5, 3, 2);
    Command(IDM_COPY);
    // The blanks after FROM and TO are dropped, but the empty row 2 between them still yields one
    // space.
    EXPECT_EQ(ClipboardText(), "FROM\n \nTO");
    Command(IDM_CLEAR);
    // The same two end cells in the other order must give the same text, so the copy cannot depend
    // on the start lying before the end.
    Drag(3, 2, 1, 5);
    Command(IDM_COPY);
    EXPECT_EQ(ClipboardText(), "FROM\n \nTO");
}

TEST_F(MouseSelectionTest, ClickMovesTheCursorWrappingBelowTheLastRow) {
    StartIn3270();
    // The cursor address is row * 80 + column, so (5,10) gives 410, and a second click there
    // leaves it at 410. Row 25 gives 2000, which is past the 1920 cells of the 24 rows and wraps
    // to 80, the start of row 1.
    const struct {
        int row, column, cursor;
    } clicks[] = {{5, 10, 410}, {5, 10, 410}, {25, 0, 80}, {0, 0, 0}};
    Screen.CursorAddress = 0;
    for (const auto& click : clicks) {
        Mouse(plat::WM_LBUTTONDOWN, click.row, click.column);
        Mouse(plat::WM_LBUTTONUP, click.row, click.column);
        EXPECT_EQ(Selection.SelectionState, SelectionIdle);
        EXPECT_EQ(Screen.CursorAddress, click.cursor);
        // The caret must follow the wrapped address, not the mouse: the click on row 25 puts it on
        // row 1.
        EXPECT_EQ(Screen.CaretY, (click.cursor / 80) * Screen.CellHeight);
    }
    EXPECT_FALSE(Enabled(IDM_COPY));
}

TEST_F(MouseSelectionTest, ReleaseBelowTheLastRowSelectsToTheEndOfTheScreen) {
    StartIn3270();
    Put(22, 0, "LAST BUT ONE");
    Put(23, 0, "LAST");
    Drag(22, 5, 26, 0);
    // The end keeps the mouse's own position, 2080, although the last cell is 1919. Code that
    // reads the selection therefore has to stop at the end of the screen itself, as the copy below
    // does after row 23.
    EXPECT_EQ(Selection.SelectionEnd, 26 * 80);
    Command(IDM_COPY);
    EXPECT_EQ(ClipboardText(), "BUT ONE\nLAST");
}

TEST_F(MouseSelectionTest, ActivatingClickStartsNoSelection) {
    StartIn3270();
    Screen.CursorAddress = 0;
    // The activation message comes before the button press that caused it, so the press in the
    // following drag must be ignored, along with its move and release.
    plat::SendMessage(MainWindow.window, plat::WM_MOUSEACTIVATE);
    Drag(2, 0, 2, 9);
    EXPECT_EQ(Selection.SelectionState, SelectionIdle);
    EXPECT_FALSE(Enabled(IDM_COPY));
    // A right button press forgets the activation too.
    plat::SendMessage(MainWindow.window, plat::WM_MOUSEACTIVATE);
    plat::SendMessage(MainWindow.window, plat::WM_RBUTTONDOWN, 0, CellPoint(0, 0));
    Drag(2, 0, 2, 9);
    EXPECT_EQ(Selection.SelectionState, SelectionSelected);
    EXPECT_TRUE(Enabled(IDM_COPY));
}

TEST_F(MouseSelectionTest, OutsideTheSessionTheMouseDoesNothing) {
    StartIn3270();
    // The mode is changed after the start, so the window and screen are set up as usual and the
    // connection state alone decides. A click on (4,4) would otherwise move the cursor to 324.
    MainWindow.ConnectionState = LineMode;
    Screen.CursorAddress = 0;
    Drag(2, 0, 2, 9);
    Mouse(plat::WM_LBUTTONDOWN, 4, 4);
    Mouse(plat::WM_LBUTTONUP, 4, 4);
    EXPECT_EQ(Selection.SelectionState, SelectionIdle);
    EXPECT_EQ(Screen.CursorAddress, 0);
}

TEST_F(MouseSelectionTest, NewPressRemovesTheOldHighlight) {
    StartIn3270();
    const plat::Colour untouched = CellPixel(1, 1);
    Drag(1, 0, 1, 3);
    // No release follows, so the state stays at selecting. The old highlight must go on the press
    // already, not when the new selection is complete.
    Mouse(plat::WM_LBUTTONDOWN, 5, 0);
    EXPECT_EQ(CellPixel(1, 1), untouched);
    EXPECT_EQ(Selection.SelectionState, SelectionSelecting);
}

// The highlight outlives repaints of the screen under it, and its removal
// then restores exactly what is drawn: no cell stays or turns inverted.
TEST_F(MouseSelectionTest, RepaintsKeepTheHighlightAndItsRemovalLeavesNoStrayCells) {
    StartIn3270();
    // With this flag set a paint draws the session's screen; with 0 it draws the log, which would
    // drop the selection.
    Screen.ScreenShown = 1;
    Put(1, 0, "ABCDEFGH");
    // The top left pixel of a cell is background, whatever the glyph.
    auto corner = [](int row, int column) {
        return plat::GetBackingPixel(MainWindow.window, column * Screen.CellWidth,
                                     row * Screen.CellHeight);
    };
    plat::InvalidateWindow(MainWindow.window, true);
    plat::UpdateWindow(MainWindow.window);
    const plat::Colour plain = corner(1, 1);
    // Both cells must share one background before the drag, since later checks compare (1,6),
    // outside the selection, with the colour taken from (1,1), inside it.
    ASSERT_EQ(corner(1, 6), plain);
    Drag(1, 0, 1, 3);
    const plat::Colour highlighted = corner(1, 1);
    ASSERT_NE(highlighted, plain);
    const std::function<void()> repaints[] = {
        [] { // a host write
            RepaintScreen();
        },
        [] { // the window uncovered
            plat::InvalidateWindow(MainWindow.window, true);
            plat::UpdateWindow(MainWindow.window);
        },
        [] { // a typed character in the selected cells
            // The range begins at the first selected cell, 80, and runs past the last one, 83, so
            // one repaint has to treat selected and plain cells differently.
            Screen.RepaintStart = 80;
            Screen.RepaintEnd = 86;
            RepaintRange();
        },
    };
    // The repaints run one after another on the same selection, so a highlight inverted twice or
    // left out by one of them shows at once.
    for (const auto& repaint : repaints) {
        repaint();
        EXPECT_EQ(corner(1, 1), highlighted);
        EXPECT_EQ(corner(1, 6), plain);
    }
    ClearSelection(); // as the next key does
    EXPECT_EQ(corner(1, 1), plain);
    EXPECT_EQ(corner(1, 6), plain);
}

// The log shown over a selection (the session ended) drops the selection.
TEST_F(MouseSelectionTest, TheLogViewDropsTheSelection) {
    StartIn3270();
    Screen.ScreenShown = 1;
    Drag(1, 0, 1, 3);
    const plat::Colour before = CellPixel(1, 1);
    Screen.ScreenShown = 0;
    // Invalidating marks the whole window and updating paints it at once, so the checks below need
    // no event loop.
    plat::InvalidateWindow(MainWindow.window, true);
    plat::UpdateWindow(MainWindow.window);
    EXPECT_EQ(Selection.SelectionState, SelectionIdle);
    EXPECT_FALSE(Enabled(IDM_COPY));
    EXPECT_NE(CellPixel(1, 1), before);
    EXPECT_EQ(CellPixel(1, 1), CellPixel(10, 60)); // the log's blank background
}

// A new font gives new cells: the old highlight goes with the selection.
TEST_F(MouseSelectionTest, ANewCellSizeDropsTheSelection) {
    StartIn3270();
    Screen.ScreenShown = 1;
    const plat::Colour plain = CellPixel(1, 1);
    Drag(1, 0, 1, 3);
    ASSERT_NE(CellPixel(1, 1), plain);
    // The pixel is worked out before the font changes, because CellPixel would use the new cell
    // size and read another place.
    const int x = Screen.CellWidth + Screen.CellWidth / 2;
    const int y = Screen.CellHeight + Screen.CellHeight / 2;
    // With cells of 8 by 16 pixels the new ones are 10 by 20, and the old middle of (1,1), pixel
    // (12, 24), is no longer the middle of a cell.
    plat::OverrideFontMetrics(MainWindow.screenFont,
                              plat::TextMetrics{Screen.CellHeight + 4, 0, Screen.CellWidth + 2});
    FitMainWindow();
    EXPECT_EQ(Selection.SelectionState, SelectionIdle);
    EXPECT_FALSE(Enabled(IDM_COPY));
    EXPECT_EQ(plat::GetBackingPixel(MainWindow.window, x, y), plain);
}

TEST_F(MouseSelectionTest, RealMouseDragOnTheWindowSelectsAndCopies) {
    StartIn3270();
    Put(4, 2, "REAL MOUSE");
    QWidget* client = plat::MainData()->client;
    ASSERT_NE(client, nullptr);
    auto centre = [](int row, int column) {
        return QPoint(column * Screen.CellWidth + Screen.CellWidth / 2,
                      row * Screen.CellHeight + Screen.CellHeight / 2);
    };
    QTest::mousePress(client, Qt::LeftButton, Qt::NoModifier, centre(4, 2));
    // A move event has no button of its own, so the held left button goes in the separate set of
    // pressed buttons. The ten letters from column 2 end in column 11.
    QMouseEvent move(QEvent::MouseMove, centre(4, 11), client->mapToGlobal(centre(4, 11)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client, &move);
    QTest::mouseRelease(client, Qt::LeftButton, Qt::NoModifier, centre(4, 11));
    EXPECT_EQ(Selection.SelectionState, SelectionSelected);
    EXPECT_TRUE(Enabled(IDM_COPY));
    Command(IDM_COPY);
    EXPECT_EQ(ClipboardText(), "REAL MOUSE");
}

} // namespace
