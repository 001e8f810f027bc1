// Sessions of the extended terminal types against the demo host, one per
// screen size: the host's Query, the size chosen by Erase/Write and Erase/
// Write Alternate, the colour panel drawn in the real window, and for the
// wide screens the browse at the alternate size.
#include "support/host_process.h"
#include "screen_rows.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/drawing.h"
#include "platform/qt_main_window.h"
#include "platform/window.h"
#include "shell/render.h"
#include "support/program_fixture.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

struct ModelCase {
    const char* type;
    int rows, columns; // the alternate size
    int menuRows;      // the rows of the 80-column screens
    bool colour;
    const char* usable; // what the host logs of the Usable Area
};

class ExtendedSessionTest : public ProgramTest, public ::testing::WithParamInterface<ModelCase> {
  protected:
    static std::string Row(int row) { return ScreenRow(row); }
    static std::string AllRows() { return ScreenText(); }
    bool WaitForScreen(int row, const std::string& text) {
        return PumpUntil([&] {
            return row < Screen.ScreenRows && Row(row).find(text) != std::string::npos &&
                   Screen.KeyboardLocked == 0;
        });
    }
    QWidget* Keys() { return plat::MainData()->client; }
    void Type(const std::string& text) { QTest::keyClicks(Keys(), QString::fromStdString(text)); }
    void Press(Qt::Key key) { QTest::keyClick(Keys(), key); }
    void Select(const std::string& option, int row, const std::string& title) {
        Type(option);
        Press(Qt::Key_Return);
        ASSERT_TRUE(WaitForScreen(row, title)) << AllRows() << host.Log();
    }

    // Pixels of a colour in the cells of one row from column 'from' on.
    static int PixelsOf(plat::Colour colour, int row, int from, int count) {
        int n = 0;
        for (int y = row * Screen.CellHeight; y < (row + 1) * Screen.CellHeight; ++y)
            for (int x = from * Screen.CellWidth + 1; x < (from + count) * Screen.CellWidth + 1;
                 ++x)
                n += plat::GetBackingPixel(MainWindow.window, x, y) == colour ? 1 : 0;
        return n;
    }
    static plat::Colour Pixel(int x, int y) {
        return plat::GetBackingPixel(MainWindow.window, x, y);
    }

    DemoHostProcess host;
};

TEST_P(ExtendedSessionTest, QueryColourPanelAndScreenSizes) {
    const ModelCase& m = GetParam();
    WriteIni(std::string("[MRX3270]\ntermtype=") + m.type + "\nrows=" + std::to_string(m.rows) +
             "\ncolumns=" + std::to_string(m.columns) + "\n" + OlderIniFont);
    ASSERT_TRUE(Start("127.0.0.1 " + std::to_string(host.Port())));
    ASSERT_TRUE(WaitForScreen(0, "LOGON")) << AllRows() << host.Log();
    // The terminal answered the host's Read Partition Query.
    ASSERT_TRUE(PumpUntil([&] { return host.LogHas(m.usable); })) << host.Log();
    EXPECT_TRUE(host.LogHas("Summary: 80 81 84 85 86 87 88 A6")) << host.Log();
    EXPECT_EQ(Screen.ScreenRows, m.menuRows);
    EXPECT_EQ(Screen.ScreenColumns, 80);
    const plat::Rect logonClient = plat::GetClientRect(MainWindow.window);
    EXPECT_GE(logonClient.Height(), (m.menuRows + 1) * Screen.CellHeight);

    Type("alice");
    Press(Qt::Key_Tab);
    Type("s3cret");
    Press(Qt::Key_Return);
    ASSERT_TRUE(WaitForScreen(0, "MAIN MENU")) << AllRows() << host.Log();

    // What the terminal reported, on a screen of its own.
    Select("7", 0, "TERMINAL CAPABILITIES");
    EXPECT_NE(AllRows().find(m.usable), std::string::npos) << AllRows();
    Press(Qt::Key_F3);
    ASSERT_TRUE(WaitForScreen(0, "MAIN MENU")) << AllRows();

    // The colour panel, as drawn in the window.
    Select("8", 0, "EDIT  DEMO.PANEL(COLOURS)");
    Pump(50);
    const ColourSet& c = Settings.colours;
    if (m.colour) {
        EXPECT_GT(PixelsOf(c.green, 1, 1, 12), 0) << "Command ===> in green";
        EXPECT_GT(PixelsOf(c.blue, 3, 8, 4), 0) << "Blue";
        EXPECT_GT(PixelsOf(c.pink, 3, 18, 4), 0) << "Pink";
        EXPECT_GT(PixelsOf(c.yellow, 3, 40, 6), 0) << "Yellow";
        // Protected intensified without a colour of its own: the base colour white.
        EXPECT_GT(PixelsOf(c.white, 5, 21, 20), 0);
        EXPECT_EQ(PixelsOf(c.protectedBright, 5, 21, 20), 0);
    } else {
        EXPECT_EQ(PixelsOf(c.green, 1, 1, 12), 0) << "a 3278 shows no host colours";
        EXPECT_GT(PixelsOf(c.protectedDim, 1, 1, 12), 0);
    }
    // Reverse video: the blank cells of the field are filled with its colour.
    const plat::Colour reverse = m.colour ? c.yellow : c.protectedDim;
    EXPECT_EQ(Pixel(23 * Screen.CellWidth + 1 + Screen.CellWidth / 2, 4 * Screen.CellHeight + 1),
              reverse);
    // The underscored command field: a line along the bottom of its empty cells.
    const plat::Colour command = m.colour ? c.turquoise : c.unprotectedDim;
    EXPECT_EQ(Pixel(30 * Screen.CellWidth + 3, 2 * Screen.CellHeight - 1), command);
    EXPECT_EQ(Pixel(30 * Screen.CellWidth + 3, 2 * Screen.CellHeight - 3), c.background);
    // The outlined field: a line over its top edge.
    EXPECT_EQ(Pixel(25 * Screen.CellWidth + 3, 8 * Screen.CellHeight),
              m.colour ? c.pink : c.unprotectedDim);
    // The box: its top-left corner piece runs right and down from the cell's centre.
    const int cornerX = 50 * Screen.CellWidth + 1, cornerY = 10 * Screen.CellHeight;
    const plat::Colour box = m.colour ? c.yellow : c.protectedDim;
    EXPECT_EQ(Pixel(cornerX + Screen.CellWidth / 2, cornerY + Screen.CellHeight - 1), box);
    EXPECT_EQ(Pixel(cornerX + Screen.CellWidth - 1, cornerY + Screen.CellHeight / 2), box);
    EXPECT_NE(Pixel(cornerX + 1, cornerY + 1), box);
    // The blinking message comes and goes with the blink phase.
    const plat::Colour message = m.colour ? c.red : c.protectedDim;
    const int shown = PixelsOf(message, 17, 1, 40);
    BlinkTick();
    const int hidden = PixelsOf(message, 17, 1, 40);
    BlinkTick();
    EXPECT_GT(BlinkPhaseShown() ? shown : hidden, 0);
    EXPECT_EQ(BlinkPhaseShown() ? hidden : shown, 0);
    Press(Qt::Key_F3);
    ASSERT_TRUE(WaitForScreen(0, "MAIN MENU")) << AllRows();

    if (m.columns > 80) {
        Select("9", 0, "BROWSE  DEMO.TEXT");
        EXPECT_EQ(Screen.ScreenRows, m.rows);
        EXPECT_EQ(Screen.ScreenColumns, m.columns);
        EXPECT_NE(Row(3).find("| wide column, line 1"), std::string::npos) << Row(3);
        EXPECT_EQ(Row(3)[static_cast<std::size_t>(m.columns - 2)], '|');
        const plat::Rect wide = plat::GetClientRect(MainWindow.window);
        EXPECT_GE(wide.Width(), m.columns * Screen.CellWidth);
        EXPECT_GE(wide.Height(), (m.rows + 1) * Screen.CellHeight);
        Press(Qt::Key_F8);
        ASSERT_TRUE(WaitForScreen(3, "| wide column, line " + std::to_string(m.rows - 5 + 1)))
            << AllRows();
        Press(Qt::Key_F3);
        ASSERT_TRUE(WaitForScreen(0, "MAIN MENU")) << AllRows();
        EXPECT_EQ(Screen.ScreenColumns, 80) << "Erase/Write returns to 24 x 80";
        EXPECT_LT(plat::GetClientRect(MainWindow.window).Width(), wide.Width());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Models, ExtendedSessionTest,
    ::testing::Values(
        ModelCase{"IBM-3279-2-E", 24, 80, 24, true, "Usable Area: 80 x 24 cells, 12/14-bit"},
        ModelCase{"IBM-3278-3-E", 32, 80, 32, false, "Usable Area: 80 x 32 cells, 12/14-bit"},
        ModelCase{"IBM-3279-4-E", 43, 80, 43, true, "Usable Area: 80 x 43 cells, 12/14-bit"},
        ModelCase{"IBM-3279-5-E", 27, 132, 24, true, "Usable Area: 132 x 27 cells, 12/14-bit"},
        ModelCase{"IBM-DYNAMIC", 62, 160, 24, true, "Usable Area: 160 x 62 cells, 12/14-bit"}),
    [](const auto& info) {
        std::string name = info.param.type;
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });

} // namespace
