/*
 * Fixes the screen font at a known size, so that the pixel positions of the window and its buttons
 * can be worked out by hand and compared. Start() has to come before the font is overridden, and
 * FitMainWindow or CreateButtonBars after it, so that the new cell size takes effect. The tests
 * set the 3270 state by hand with no session behind it and put it back to NotConnected at the end.
 */
#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/drawing.h"
#include "platform/qt_window_registry.h"
#include "platform/window.h"
#include "shell/layout.h"
#include "support/program_fixture.h"

#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class LayoutTest : public ProgramTest {
  protected:
    // A screen font that measures exactly 8 x 15.
    void UseCell8x15() {
        // The values are height, external leading and average width; the cell height is the sum of
        // the first two.
        plat::OverrideFontMetrics(MainWindow.screenFont, plat::TextMetrics{15, 0, 8});
    }
    // Waiting messages are handled first, so that the rectangle is read after a pending resize.
    plat::Rect Client() {
        Pump();
        return plat::GetClientRect(MainWindow.window);
    }
};

TEST_F(LayoutTest, ClientSizeFollowsTheCellAndTheButtonLines) {
    ASSERT_TRUE(Start());
    UseCell8x15();
    FitMainWindow();
    // 80 columns of 8 pixels and half a cell more: 640 + 4 = 644.
    EXPECT_EQ(Client().Width(), 644);
    // 24 screen rows and the status row: 25 * 15 = 375.
    EXPECT_EQ(Client().Height(), 375);

    Settings.buttonLine1 = Settings.buttonLine2 = 1;
    MainWindow.ConnectionState = Mode3270;
    FitMainWindow();
    EXPECT_EQ(Client().Height(), 375 + 2 * ButtonLineHeight());
    MainWindow.ConnectionState = NotConnected;
}

TEST_F(LayoutTest, ButtonsStandInTheirCells) {
    ASSERT_TRUE(Start());
    UseCell8x15();
    MainWindow.ConnectionState = Mode3270;
    CreateButtonBars();
    Pump();
    ASSERT_EQ(plat::CountPushButtons(MainWindow.window), 6);
    // ButtonTable and Layout.buttons share one index, so the command id leads to the window. A
    // button that is not there gives an empty rectangle, and the comparisons below then fail.
    auto geometry = [](int id) {
        for (int i = 0; i < 12; ++i)
            if (ButtonTable[i].commandId == id && Layout.buttons[i] != plat::NoWindow)
                return plat::GetWindowRect(Layout.buttons[i]);
        return plat::Rect{};
    };
    const plat::Rect client = plat::GetWindowRect(MainWindow.window);
    const plat::Rect eraseEof = geometry(1807);
    const plat::Rect pa3 = geometry(1804);
    // Window rectangles are in screen coordinates, so the client origin is subtracted to get
    // positions inside the window.
    const plat::Point origin = plat::ClientToScreen(MainWindow.window, {0, 0});
    (void)client;
    // Buttons start one pixel in from the cell edge: 1 + 13 * 8 = 105. The last one ends at 1 + 80
    // * 8 = 641.
    EXPECT_EQ(eraseEof.left - origin.x, 1 + 13 * 8);
    EXPECT_EQ(pa3.right - origin.x, 1 + 80 * 8);
    EXPECT_EQ(eraseEof.top - origin.y, 25 * 15);
    MainWindow.ConnectionState = NotConnected;
}

TEST_F(LayoutTest, SecondLineAloneStandsBelowTheStatusRow) {
    ASSERT_TRUE(Start());
    UseCell8x15();
    Settings.buttonLine1 = 0;
    Settings.buttonLine2 = 1;
    MainWindow.ConnectionState = Mode3270;
    CreateButtonBars();
    // Entries 0 to 5 are the first line and 6 to 11 the second.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Layout.buttons[i], plat::NoWindow);
    const plat::Point origin = plat::ClientToScreen(MainWindow.window, {0, 0});
    // With the first line off, the second moves up to 375, the place directly under the status
    // row.
    EXPECT_EQ(plat::GetWindowRect(Layout.buttons[6]).top - origin.y, 25 * 15); // ATTN
    MainWindow.ConnectionState = NotConnected;
}

TEST_F(LayoutTest, ButtonBarsExistOnlyOnceThroughResizes) {
    ASSERT_TRUE(Start());
    MainWindow.ConnectionState = Mode3270;
    for (int round = 0; round < 3; ++round) {
        CreateButtonBars();
        // The second call must replace or keep the bars, not add six more buttons.
        CreateButtonBars();
        Pump(20); // the WM_SIZE of the fitted window re-creates the bars
        EXPECT_EQ(plat::CountPushButtons(MainWindow.window), 6);
        DestroyButtonBars();
        Pump();
        EXPECT_EQ(plat::CountPushButtons(MainWindow.window), 0);
    }
    Settings.buttonLine2 = 1;
    CreateButtonBars();
    Pump(20);
    // Both lines are on now, with six buttons each.
    EXPECT_EQ(plat::CountPushButtons(MainWindow.window), 12);
    MainWindow.ConnectionState = NotConnected;
}

TEST_F(LayoutTest, DialogsAreCentredOnTheClientArea) {
    ASSERT_TRUE(Start());
    QWidget dialog(plat::MainWidget(), Qt::Dialog);
    dialog.resize(200, 100);
    dialog.show();
    // The platform layer works with handles, so the Qt widget is registered to get one. The dialog
    // lives on the stack and its handle has to be given back before the test ends.
    const plat::WindowHandle handle = plat::RegisterWidget(&dialog);
    CentreDialog(handle, 0);
    const plat::Rect client = plat::GetClientRect(MainWindow.window);
    const plat::Point centre =
        plat::ClientToScreen(MainWindow.window, {client.Width() / 2, client.Height() / 2});
    const plat::Rect r = plat::GetWindowRect(handle);
    // Both middles are in screen coordinates and halved in whole pixels.
    EXPECT_EQ(r.left + r.Width() / 2, centre.x);
    EXPECT_EQ(r.top + r.Height() / 2, centre.y);
    plat::UnregisterWidget(handle);
}

} // namespace
