// Drawing of the extended data stream in the real window: a host write
// that changes one field redraws that field's row and leaves the others.
#include "display/inbound_support.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/terminal_model.h"
#include "platform/drawing.h"
#include "support/program_fixture.h"

#include <gtest/gtest.h>

namespace {

class ExtendedRenderTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ASSERT_TRUE(Start());
        UseTerminalModel(*ParseTerminalType("IBM-3279-2-E"));
        Pump();
    }
    // Pixels of a colour in one row of cells.
    int InRow(int row, plat::Colour colour) const {
        int n = 0;
        for (int y = row * Screen.CellHeight; y < (row + 1) * Screen.CellHeight; ++y)
            for (int x = 1; x < 80 * Screen.CellWidth + 1; ++x)
                n += plat::GetBackingPixel(MainWindow.window, x, y) == colour;
        return n;
    }
    // Drawing calls into the screen area while the next frame is drawn.
    unsigned long DrawingsOfNextFrame() {
        const unsigned long before = plat::WatchedDrawings(MainWindow.window);
        plat::GetBackingPixel(MainWindow.window, 0, 0);
        return plat::WatchedDrawings(MainWindow.window) - before;
    }
};

TEST_F(ExtendedRenderTest, AWriteOfOneFieldRedrawsOnlyItsRow) {
    Record screen{0xF5, 0xC3};
    for (int row = 0; row < 24; ++row)
        screen.SBA(row * 80)
            .Raw({0x29, 0x01, 0x42, 0xF4})
            .Text("green text on row " + std::to_string(row) + " xx yy zz");
    Feed(screen);
    const unsigned long full = DrawingsOfNextFrame();
    const ColourSet& c = Settings.colours;
    ASSERT_GT(InRow(5, c.green), 0);
    // MF turns the field of row 5 red.
    Feed(Record{0xF1, 0xC2}.SBA(5 * 80).Raw({0x2C, 0x01, 0x42, 0xF2}));
    const unsigned long partial = DrawingsOfNextFrame();
    EXPECT_LT(partial * 8, full) << "full frame " << full << ", after MF " << partial;
    EXPECT_EQ(InRow(5, c.green), 0);
    EXPECT_GT(InRow(5, c.red), 0);
    EXPECT_GT(InRow(4, c.green), 0);
    EXPECT_GT(InRow(6, c.green), 0);
    // A write that changes nothing draws no cell at all.
    Feed(Record{0xF1, 0xC2}.SBA(5 * 80).Raw({0x2C, 0x01, 0x42, 0xF2}));
    EXPECT_EQ(DrawingsOfNextFrame(), 0u);
    // Something else drawn over the screen makes the next frame draw it all.
    plat::FillRectangle(MainWindow.window, {1, 1, 20, 20}, c.pink);
    Feed(Record{0xF1, 0xC2});
    EXPECT_GE(DrawingsOfNextFrame(), full / 2);
    EXPECT_EQ(plat::GetBackingPixel(MainWindow.window, 5, 5), c.background);
}

} // namespace
