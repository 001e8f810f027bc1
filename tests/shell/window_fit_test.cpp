// The window as a desktop user handles it: resized, maximised and full
// screen with the font following so that the grid fills it, never larger
// than the screen, its size and state kept in the INI file, and the font of
// a first start.
#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/drawing.h"
#include "platform/qt_main_window.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "shell/layout.h"
#include "shell/render.h"
#include "shell/window_fit.h"
#include "support/program_fixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The face and size are named so that the start doesn't choose them from the screen, as it does on
// a first start.
constexpr const char* DejaVu = "[fontdata]\nfontname=DejaVu Sans Mono\nheight=-16\n";

// Works out the grid's size from font metrics and compares it with the real Qt widgets and with
// WindowFit.pixels, the font size in use. Settings.font holds the size the user chose, and the two
// may differ. Size changes reach the program as events, so a Pump comes before the results are
// read.
class WindowFitTest : public ProgramTest {
  protected:
    QWidget* Top() const { return plat::MainData()->top; }
    QWidget* Client() const { return plat::MainData()->client; }
    // The available geometry leaves out what the desktop keeps for itself, such as a task bar.
    QRect Available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // The user drags the window's border.
    void UserResize(int width, int height) {
        // Resizes the widget directly and not through the program's own layout code, so the
        // program takes it for the user's doing and fits the font to the window.
        Top()->resize(width, height);
        Pump(20);
    }
    struct Grid {
        int width, height;
    };
    // 80.5 cells by the rows and the status row, and a 3270 session's buttons.
    static Grid GridFor(int cellWidth, int cellHeight) {
        // Button lines add height in a 3270 session alone, and then just those switched on in the
        // settings.
        const int lines = MainWindow.ConnectionState == Mode3270
                              ? (Settings.buttonLine1 ? 1 : 0) + (Settings.buttonLine2 ? 1 : 0)
                              : 0;
        // The width is cut to whole pixels: 80 columns of 7 pixels give 563.5 and so 563. With
        // cells 15 high, 24 rows and the status row take 375.
        return {static_cast<int>((Screen.ScreenColumns + 0.5) * cellWidth),
                (Screen.ScreenRows + 1) * cellHeight + lines * ButtonLineHeight()};
    }
    static Grid GridAt(int pixels) {
        // A copy, so that trying another size leaves the user's font as it is. The height is
        // negative because that form gives the size of the characters and not of the line.
        plat::LogFont f = Settings.font;
        f.lfHeight = -pixels;
        const plat::TextMetrics m = plat::MeasureFont(f);
        return GridFor(m.tmAveCharWidth, m.tmHeight + m.tmExternalLeading);
    }
    // The grid fits the client area, the next font size would not, and the
    // grid stands in the middle.
    void ExpectGridFills() {
        const QSize client = Client()->size();
        const Grid grid = GridFor(Screen.CellWidth, Screen.CellHeight);
        EXPECT_LE(grid.width, client.width());
        EXPECT_LE(grid.height, client.height());
        // One pixel more must overflow in width or in height. Either is enough, as the tighter
        // side limits the font.
        const Grid larger = GridAt(WindowFit.pixels + 1);
        EXPECT_TRUE(larger.width > client.width() || larger.height > client.height())
            << WindowFit.pixels << " px in " << client.width() << "x" << client.height();
        const plat::Point origin = plat::GetContentOrigin(MainWindow.window);
        // Halves are whole numbers, so with 5 pixels to spare the origin is at 2 and the extra
        // pixel falls on the right or at the bottom.
        EXPECT_EQ(origin.x, (client.width() - grid.width) / 2);
        EXPECT_EQ(origin.y, (client.height() - grid.height) / 2);
    }
    void ExpectOnScreen() {
        const plat::Rect r = plat::GetWindowRect(MainWindow.window);
        EXPECT_TRUE(Available().contains(QRect(r.left, r.top, r.Width(), r.Height())))
            << r.left << "," << r.top << " " << r.Width() << "x" << r.Height();
    }
};

TEST_F(WindowFitTest, GridFillsTheWindowAtEverySizeAndIsDrawnWhereItsCellsAre) {
    WriteIni(DejaVu);
    ASSERT_TRUE(Start());
    MainWindow.ConnectionState = Mode3270;
    Screen.ScreenShown = 1;
    // Apart from the two corner cells the screen is empty, so ink anywhere else in the grid would
    // come from a glyph drawn in the wrong place.
    Screen.CharBuffer.fill(0);
    Screen.CharBuffer[0] = 'H';
    Screen.CharBuffer[Screen.ScreenSize - 1] = 'H';
    // Flat and tall shapes, so that the width and the height can each be what limits the font.
    const struct {
        int width, height;
    } sizes[] = {{500, 300}, {640, 480}, {777, 555}, {790, 760}, {400, 700}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        UserResize(s.width, s.height);
        // The program must take the size as the user's. Otherwise it would keep its own font and
        // the check of the filled grid would mean nothing.
        ASSERT_TRUE(plat::WindowSizedByUser(MainWindow.window));
        ExpectGridFills();
        RepaintScreen();
        Pump(20);
        // The picture the user sees: the first and the last cell's glyphs at
        // their place in the centred grid, only background around the grid.
        const QImage shot = Client()->grab().toImage();
        const plat::Point o = plat::GetContentOrigin(MainWindow.window);
        // Cells begin one pixel right of the origin, so this corner is background even when the
        // grid leaves no margin.
        const QRgb background = shot.pixel(0, 0);
        // True if a pixel of the cell differs from the background. It uses the same origin and
        // cell size as the layout, so a grid drawn off its place fails at one of the corners.
        auto inked = [&](int row, int column) {
            for (int y = 0; y < Screen.CellHeight; ++y)
                for (int x = 0; x < Screen.CellWidth; ++x)
                    if (shot.pixel(o.x + 1 + column * Screen.CellWidth + x,
                                   o.y + row * Screen.CellHeight + y) != background)
                        return true;
            return false;
        };
        EXPECT_TRUE(inked(0, 0));
        EXPECT_TRUE(inked(Screen.ScreenRows - 1, Screen.ScreenColumns - 1));
        // The cell beside the first H must be blank, which shows that the glyph keeps within its
        // own width.
        EXPECT_FALSE(inked(0, 1));
        // Looks at the strip left of the grid over the full height. ASSERT stops at the first
        // wrong pixel, where EXPECT could report thousands.
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < o.x; ++x)
                ASSERT_EQ(shot.pixel(x, y), background) << x << "," << y;
    }
    MainWindow.ConnectionState = NotConnected;
}

TEST_F(WindowFitTest, WindowNeverOpensLargerThanTheScreenTheFontShrinksInstead) {
    // A font of 60 pixels, or 43 rows at 24, can't fit and must shrink. The last case asks for a
    // position near the edge of the screen: the window has to be moved into view and the font
    // stays at 12.
    const struct {
        const char* ini;
        bool shrinks;
    } cases[] = {
        {"[fontdata]\nfontname=DejaVu Sans Mono\nheight=-12\n", false},
        {"[fontdata]\nfontname=DejaVu Sans Mono\nheight=-60\n", true},
        {"[fontdata]\nfontname=DejaVu Sans Mono\nheight=-24\n[MRX3270]\ntermtype=IBM-3278-4\n",
         true},
        {"[fontdata]\nfontname=DejaVu Sans Mono\nheight=-12\n[MRX3270]\nwindowleft=700\n"
         "windowtop=700\n",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        WriteIni(c.ini);
        ASSERT_TRUE(Start());
        Pump(20);
        ExpectOnScreen();
        // The settings keep the wish of the user, so a height of -60 still means 60 here though
        // the window uses a smaller font.
        const int chosen = -Settings.font.lfHeight;
        if (c.shrinks)
            EXPECT_LT(WindowFit.pixels, chosen);
        else
            EXPECT_EQ(WindowFit.pixels, chosen);
        // The program's own size: the client is the grid.
        const Grid grid = GridFor(Screen.CellWidth, Screen.CellHeight);
        EXPECT_EQ(Client()->width(), grid.width);
        EXPECT_EQ(Client()->height(), grid.height);
        // Ends this program and prepares a new one for the next row. The framework's own TearDown
        // after the test then matches the last SetUp.
        TearDown();
        SetUp();
    }
}

TEST_F(WindowFitTest, ModelChangeGrowsTheWindowWithinTheScreen) {
    WriteIni("[fontdata]\nfontname=DejaVu Sans Mono\nheight=-16\n");
    ASSERT_TRUE(Start());
    const int pixels = WindowFit.pixels;
    // Changes the rows alone, and the window follows with FitMainWindow. With the status row the
    // grid is now 44 rows high, so the font may shrink to keep the window on the screen but must
    // not grow.
    SetScreenGeometry(43);
    FitMainWindow();
    Pump(20);
    ExpectOnScreen();
    EXPECT_LE(WindowFit.pixels, pixels);
    EXPECT_EQ(Client()->height(), GridFor(Screen.CellWidth, Screen.CellHeight).height);
}

TEST_F(WindowFitTest, MaximisedAndFullScreenWindowsAreFilled) {
    WriteIni(DejaVu);
    ASSERT_TRUE(Start());
    // Taken before the mode changes, as the size and font to which the window must return at the
    // end.
    const QSize normal = Top()->size();
    const int pixels = WindowFit.pixels;
    plat::SetWindowMode(MainWindow.window, plat::WindowMode::Maximised);
    Pump(50);
    ASSERT_EQ(plat::GetWindowMode(MainWindow.window), plat::WindowMode::Maximised);
    ExpectGridFills();
    // F11 outside a session, and the menu command, toggle full screen.
    QTest::keyClick(Client(), Qt::Key_F11);
    Pump(50);
    ASSERT_EQ(plat::GetWindowMode(MainWindow.window), plat::WindowMode::FullScreen);
    ExpectGridFills();
    Command(IDM_FULL_SCREEN);
    Pump(50);
    // Leaving full screen goes back to the mode before it, here maximised and not normal.
    EXPECT_EQ(plat::GetWindowMode(MainWindow.window), plat::WindowMode::Maximised);
    plat::SetWindowMode(MainWindow.window, plat::WindowMode::Normal);
    Pump(50);
    // Back to the program's own size: the font the user chose.
    EXPECT_FALSE(plat::WindowSizedByUser(MainWindow.window));
    EXPECT_EQ(Top()->size(), normal);
    EXPECT_EQ(WindowFit.pixels, pixels);
}

TEST_F(WindowFitTest, F11IsPf11InASessionCtrlF11MakesTheWindowFullScreen) {
    WriteIni(DejaVu);
    ASSERT_TRUE(Start());
    MainWindow.ConnectionState = Mode3270;
    Screen.ScreenShown = 1;
    // In a session the plain key belongs to the host, so the window must keep its mode. With Ctrl
    // the same key goes to the window.
    QTest::keyClick(Client(), Qt::Key_F11);
    Pump(20);
    EXPECT_EQ(Screen.LastAid, 0x7B); // PF11
    EXPECT_EQ(plat::GetWindowMode(MainWindow.window), plat::WindowMode::Normal);
    QTest::keyClick(Client(), Qt::Key_F11, Qt::ControlModifier);
    Pump(50);
    EXPECT_EQ(plat::GetWindowMode(MainWindow.window), plat::WindowMode::FullScreen);
    MainWindow.ConnectionState = NotConnected;
}

TEST_F(WindowFitTest, SizeAndStateAreKeptInTheIniFile) {
    WriteIni(DejaVu);
    ASSERT_TRUE(Start());
    UserResize(700, 450);
    // Closing by message runs the program's own way out, which writes the size and state to the
    // INI file.
    plat::SendMessage(MainWindow.window, plat::WM_CLOSE);
    const std::string ini = ReadIni();
    // The line break is part of the text searched for, so the height must follow directly after
    // the width.
    EXPECT_NE(ini.find("windowwidth=700\nwindowheight=450"), std::string::npos) << ini;
    EXPECT_NE(ini.find("windowstate=normal"), std::string::npos) << ini;
    // The INI text is held in a variable across the restart and written again for the new program,
    // which must then open at 700 x 450 with the font fitted to it.
    TearDown();
    SetUp();
    WriteIni(ini);
    ASSERT_TRUE(Start());
    Pump(20);
    EXPECT_EQ(Top()->size(), QSize(700, 450));
    ExpectGridFills();

    plat::SetWindowMode(MainWindow.window, plat::WindowMode::Maximised);
    Pump(50);
    plat::SendMessage(MainWindow.window, plat::WM_CLOSE);
    const std::string maximised = ReadIni();
    // The file spells the state with a z, unlike the code's own names, and the next start has to
    // recognise that spelling.
    EXPECT_NE(maximised.find("windowstate=maximized"), std::string::npos) << maximised;
    TearDown();
    SetUp();
    WriteIni(maximised);
    ASSERT_TRUE(Start());
    Pump(50);
    EXPECT_EQ(plat::GetWindowMode(MainWindow.window), plat::WindowMode::Maximised);
    ExpectGridFills();
}

TEST_F(WindowFitTest, FirstStartUsesTheIbm3270FaceAtTwoThirdsOfTheScreen) {
    // No INI file is written first, which makes this a first start.
    ASSERT_TRUE(Start());
    Pump(20);
    ASSERT_EQ(Settings.font.lfFaceName, "IBM 3270");
    const QRect screen = Available();
    const Grid grid = GridFor(Screen.CellWidth, Screen.CellHeight);
    // Whole-number arithmetic, multiplied before dividing: a width of 800 gives 533. The grid must
    // keep within two thirds both ways, and the next font size must break one of the limits, so
    // the font chosen is the largest that fits.
    EXPECT_LE(grid.width, screen.width() * 2 / 3);
    EXPECT_LE(grid.height, screen.height() * 2 / 3);
    const Grid larger = GridAt(WindowFit.pixels + 1);
    EXPECT_TRUE(larger.width > screen.width() * 2 / 3 || larger.height > screen.height() * 2 / 3);
    // An INI of an earlier version keeps its font.
    TearDown();
    SetUp();
    WriteIni(OlderIniFont);
    ASSERT_TRUE(Start());
    // A font named in the file is taken as it stands at 12 pixels and isn't scaled to the screen.
    EXPECT_EQ(Settings.font.lfFaceName, "Fixedsys");
    EXPECT_EQ(WindowFit.pixels, 12);
}

} // namespace
