// Vector graphics drawn into the window's backing image with 8 x 16 cells:
// 632 x 400 pixels for the 4096 x 3120 space.
#include "hostprint_fixture.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "hostprint/graphics.h"
#include "hostprint/transparent.h"
#include "hostprint/transparent_state.h"
#include "platform/drawing.h"
#include "platform/message_box.h"
#include "platform/window.h"

#include <algorithm>

namespace {

constexpr std::uint8_t ESC = 0x1B, FS = 0x1C, GS = 0x1D, RS = 0x1E, US = 0x1F, CAN = 0x18;
const Bytes GraphicsOn = {ESC, '[', '<', '1', 'h'};

// A 4010 address of four bytes: high Y, low Y, high X, low X.
Bytes Address(int x, int y) {
    // Each coordinate is sent as its top 5 bits and the next 5, and the two lowest bits are
    // dropped, so only multiples of 4 arrive exactly. (1000, 500) gives 0x23 0x7D 0x27 0x5A: 3 *
    // 128 + 29 * 4 = 500 and 7 * 128 + 26 * 4 = 1000.
    return {static_cast<std::uint8_t>(0x20 | (y >> 7)),
            static_cast<std::uint8_t>(0x60 | ((y >> 2) & 31)),
            static_cast<std::uint8_t>(0x20 | (x >> 7)),
            static_cast<std::uint8_t>(0x40 | ((x >> 2) & 31))};
}

// A 4100 integer: a high byte of 6 bits when needed, a low byte of 4 bits.
Bytes Integer(int value) {
    // Bit 0x10 of the low byte is set for zero and above. 100 becomes 0x46 0x34 (6 * 16 + 4) and
    // -5 the single byte 0x25. With one high byte the magnitude must stay below 1024.
    const int magnitude = value < 0 ? -value : value;
    Bytes bytes;
    if (magnitude >= 16) bytes.push_back(static_cast<std::uint8_t>(0x40 | (magnitude >> 4)));
    bytes.push_back(static_cast<std::uint8_t>(0x20 | (value < 0 ? 0 : 0x10) | (magnitude & 15)));
    return bytes;
}

// At program start the decoder expects an address; US first brings it to idle.
class GraphicsTest : public HostPrintTest {
  protected:
    // The entry sequence goes before every block, even when graphics already run; tests that call
    // this twice count on position and decoder state surviving the repeat.
    void Graph(const Bytes& data) { Write(GraphicsOn + data); }
    bool Lit(int x, int y) const {
        // The colour is taken from the settings at each call, so a test that changes
        // unprotectedDim after drawing has to read the pixel itself.
        return plat::GetBackingPixel(MainWindow.window, x, y) == Settings.colours.unprotectedDim;
    }
    // All four bounds are inclusive: LitIn(0, 0, 1, 20) looks at 2 x 21 pixels.
    int LitIn(int left, int top, int right, int bottom) const {
        int count = 0;
        for (int x = left; x <= right; ++x)
            for (int y = top; y <= bottom; ++y)
                count += Lit(x, y);
        return count;
    }
    VectorDecoderRecord& D() { return Graphics.VectorDecoder; }
};

} // namespace

// X scales by 632 / 4096, and Y by 400 / 3120 counted up from pixel row 400: X 1000 lands in
// column 154 and Y 500 in row 400 - 64 = 336.
TEST_F(GraphicsTest, FirstAddressMovesTheSecondDrawsOnTheStatedPixels) {
    Graph(Bytes{GS, 0x20, 0x60, 0x20, 0x40, 0x23, 0x7D, 0x27, 0x5A});
    EXPECT_EQ(D().CurrentX, 1000);
    EXPECT_EQ(D().CurrentY, 500);
    EXPECT_TRUE(Lit(0, 400));
    EXPECT_FALSE(Lit(154, 336)); // the end point stays unpainted
    EXPECT_TRUE(Lit(153, 336) || Lit(153, 337));
    // One pixel for each column from 0 to 153, and nothing else.
    EXPECT_EQ(LitIn(0, 330, 170, 410), 154);
    for (int x = 0; x < 154; ++x) {
        // The line climbs 64 rows in 154 columns, and adding 77, half of 154, rounds to the
        // nearest row: column 77 gives 400 - 5005 / 154 = 368.
        const int y = 400 - (x * 64 + 77) / 154;
        EXPECT_TRUE(Lit(x, y) || Lit(x, y - 1) || Lit(x, y + 1)) << x;
    }
}

TEST_F(GraphicsTest, SecondGSStartsANewPolyline) {
    Graph(Bytes{GS} + Address(0, 0) + Address(1000, 500) + Bytes{GS} + Address(3000, 2000) +
          Address(3000, 1000));
    // No line joins (1000, 500) to (3000, 2000): its middle (308, 208) stays dark.
    EXPECT_EQ(LitIn(300, 200, 316, 216), 0);
    // The vertical from (3000, 2000) to (3000, 1000) is there: x = 462.
    EXPECT_TRUE(Lit(462, 200));
    EXPECT_TRUE(Lit(462, 271)); // (462, 272) is the unpainted end
}

TEST_F(GraphicsTest, OmittedAddressBytesKeepTheirValues) {
    // The last byte carries only a low X of 10, so the high X of 7 and both parts of Y stay as the
    // address before left them.
    Graph(Bytes{GS} + Address(1000, 500) + Bytes{0x40 | 10});
    EXPECT_EQ(D().CurrentX, 7 * 128 + 40);
    EXPECT_EQ(D().CurrentY, 500);
    EXPECT_TRUE(Lit(150, 336)); // the short horizontal back along y = 500
}

TEST_F(GraphicsTest, ExtraByteCarriesTheTwoLowestBits) {
    // Two bytes of the 0x60 range follow the high Y, so the first is the extra byte. 0x6E ends in
    // binary 1110: the pair 11 is Y's 3 and the pair 10 is X's 2. The 0x60 after it is the low Y.
    Graph(Bytes{GS, 0x20, 0x6E, 0x60, 0x20, 0x40});
    EXPECT_EQ(D().CurrentAddress.ExtraY, 3);
    EXPECT_EQ(D().CurrentAddress.ExtraX, 2);
    EXPECT_EQ(D().CurrentX, 2);
    EXPECT_EQ(D().CurrentY, 3);
}

TEST_F(GraphicsTest, AlphaLineHoldsSeventyTwoCharactersThenWraps) {
    Graph(Bytes{US, ESC, 0x0C, US} + B(std::string(71, 'H')));
    // 71 characters of 56 units end at 3976. The 72nd fills the line, so X returns to 0 and Y
    // drops by the character height of 88.
    EXPECT_EQ(D().CurrentX, 3976);
    EXPECT_EQ(D().CurrentY, 3031);
    Graph(B("H"));
    EXPECT_EQ(D().CurrentX, 0);
    EXPECT_EQ(D().CurrentY, 3031 - 88);
    // The first H stands in the top left cell: its left stem at x = 0.
    EXPECT_GT(LitIn(0, 0, 1, 20), 0);
}

TEST_F(GraphicsTest, LineFeedsTurnOverToTheOtherHalf) {
    Graph(Bytes{US, ESC, 0x0C, US});
    int feeds = 0;
    // The cap of 100 turns a margin that never changes into a failed count instead of a hang.
    while (D().Margin == 0 && feeds < 100) {
        Graph(Bytes{0x0A});
        ++feeds;
    }
    EXPECT_EQ(feeds, 35); // 3071 down to 31 in steps of 88, then over
    EXPECT_EQ(D().CurrentX, 2048);
    EXPECT_EQ(D().CurrentY, 3119 - 88);
    // From 3031, 34 feeds reach 39 and one more would pass below 0, so the 35th turns back to the
    // first half.
    for (int i = 0; i < 35; ++i)
        Graph(Bytes{0x0A});
    EXPECT_EQ(D().Margin, 0);
    EXPECT_EQ(D().CurrentX, 0);
    EXPECT_EQ(D().CurrentY, 3119 - 88);
}

TEST_F(GraphicsTest, PageErasesThePictureAndTheTextAndResetsText) {
    Write(B("Old text"));
    // ESC ; and GS take the size and the draw mode away from 0 and Alpha, so the checks further
    // down prove that the page resets them.
    Graph(Bytes{US, ESC, ';', GS} + Address(0, 0) + Address(1000, 500));
    ASSERT_TRUE(Lit(0, 400));
    Write(Bytes{ESC, 0x0C});
    EXPECT_EQ(LitIn(0, 0, 640, 400), 0);
    EXPECT_EQ(Row(0), std::string(80, ' '));
    // A repaint brings back neither.
    Screen.ScreenShown = 1;
    plat::InvalidateWindow(MainWindow.window, true);
    Pump(50);
    EXPECT_EQ(LitIn(0, 0, 640, 400), 0);
    EXPECT_EQ(D().DrawMode, DrawModeKind::Alpha);
    EXPECT_EQ(D().CharSize, 0);
    EXPECT_EQ(D().CurrentX, 0);
    EXPECT_EQ(D().CurrentY, 3071);
    EXPECT_EQ(Graphics.DecoderState, 5);
}

TEST_F(GraphicsTest, CharacterSizesByEscapeAndByEscMC) {
    struct Case {
        Bytes bytes;
        int size, width, height;
    };
    // With ESC M C, 100 and 150 as the middle integer give twice and three times the 56 x 88 cell,
    // while 87 gives size 0.
    const Case cases[] = {
        {{ESC, '8'}, 0, 56, 88},
        {{ESC, '9'}, 1, 51, 82},
        {{ESC, ':'}, 2, 34, 53},
        {{ESC, ';'}, 3, 31, 48},
        {Bytes{ESC, 'M', 'C'} + Integer(0) + Integer(100) + Integer(0), 4, 112, 176},
        {Bytes{ESC, 'M', 'C'} + Integer(0) + Integer(150) + Integer(0), 5, 168, 264},
        {Bytes{ESC, 'M', 'C'} + Integer(7) + Integer(87) + Integer(-2), 0, 56, 88},
    };
    for (const Case& c : cases) {
        // Starting from size 2 makes a sequence that does nothing fail in every row but that of
        // ESC : itself.
        Graph(Bytes{US, ESC, ':'} + c.bytes);
        EXPECT_EQ(D().CharSize, c.size);
        EXPECT_EQ(D().CharWidth, c.width);
        EXPECT_EQ(D().CharHeight, c.height);
        EXPECT_EQ(Graphics.DecoderState, 5);
    }
    // The last row left size 0, so the check after these two calls proves that a refused size
    // changes nothing.
    EXPECT_EQ(SetCharSize(6), -1);
    EXPECT_EQ(SetCharSize(-1), -1);
    EXPECT_EQ(D().CharSize, 0);
}

TEST_F(GraphicsTest, EscapeInsideAnAddressPausesAndTheNextByteContinuesIt) {
    // After ESC the ; is not taken as a size escape but as the next address byte: 0x3B is a high X
    // of 27. 0x40 then completes the address, and the low Y of 0 is kept from before.
    Graph(Bytes{GS} + Address(0, 0) + Bytes{0x21, ESC, ';', 0x40});
    EXPECT_EQ(D().CurrentAddress.HiY, 1);
    EXPECT_EQ(D().CurrentAddress.HiX, 27);
    EXPECT_EQ(D().CurrentX, 27 * 128);
    EXPECT_EQ(D().CurrentY, 128);
}

TEST_F(GraphicsTest, IncrementalPlotMovesWithoutPaintingAnything) {
    Graph(Bytes{GS} + Address(2000, 1500) + Bytes{RS, 'P', 'A', 'A', 'A', 'A'});
    EXPECT_EQ(D().CurrentX, 2004);
    EXPECT_EQ(D().CurrentY, 1500);
    EXPECT_EQ(LitIn(300, 230, 320, 250), 0);
    // The low four bits of each letter give the step: 1 adds to X, 2 takes from X, 4 adds to Y and
    // 8 takes from Y. From (2004, 1500), D H H lead to Y 1499, F to (2003, 1500) and J to (2002,
    // 1499).
    Graph(Bytes{'D', 'H', 'H', 'F', 'J'});
    EXPECT_EQ(D().CurrentX, 2002);
    EXPECT_EQ(D().CurrentY, 1499);
    EXPECT_EQ(Graphics.DecoderState, 8);
}

TEST_F(GraphicsTest, EscCanEndsGraphicsAndTextFollows) {
    Graph(Bytes{GS} + Address(0, 0) + Bytes{ESC, CAN} + B("Text after"));
    EXPECT_EQ(Transparent.TransparentDisplayMode, DisplayText);
    EXPECT_FALSE(Graphics.drawing);
    EXPECT_EQ(Row(0), "Text after" + std::string(70, ' '));
}

TEST_F(GraphicsTest, GraphicsGoOnInTheNextWriteWithTheStateCarriedOver) {
    Graph(Bytes{GS, 0x20, 0x60});
    EXPECT_EQ(Graphics.DecoderState, 2);
    // These two X bytes complete the address whose Y bytes ended the write before. No entry
    // sequence is sent, so the mode has to carry over as well.
    Write(Bytes{0x20, 0x40} + Address(1000, 500));
    EXPECT_TRUE(Lit(0, 400));
    EXPECT_EQ(D().CurrentX, 1000);
}

TEST_F(GraphicsTest, BellBeepsAndLeavesTheDecoderAlone) {
    const int beeps = plat::BeepCount();
    Graph(Bytes{GS, 0x21, 0x07});
    EXPECT_EQ(plat::BeepCount(), beeps + 1);
    EXPECT_EQ(Graphics.DecoderState, 1);
}

TEST_F(GraphicsTest, ColourMapEscapesAreSkipped) {
    // ESC T G: an integer, one dropped byte, a count of 2 and two integers;
    // ESC T F: one dropped byte and a count of 0. Then an ordinary polyline.
    Graph(Bytes{ESC, 'T', 'G'} + Integer(1) + Bytes{'x'} + Integer(2) + Integer(300) + Integer(-5) +
          Bytes{ESC, 'T', 'F', 'x'} + Integer(0) + Bytes{GS} + Address(0, 0) + Address(1000, 500));
    // Integer(300) takes two bytes and Integer(-5) one, so the skip must count integers, not
    // bytes; a miscount would leave bytes over or eat into the polyline.
    EXPECT_EQ(D().CurrentX, 1000);
    EXPECT_TRUE(Lit(0, 400));
}

TEST_F(GraphicsTest, LineIndexAndOneShotDrawFromAlpha) {
    Graph(Bytes{US, ESC, 'M', 'L'} + Integer(3) + Bytes{ESC, 'L', 'F'} + Address(0, 0) +
          Bytes{ESC, 'L', 'G'} + Address(1000, 500));
    EXPECT_EQ(D().LineIndex, 3);
    EXPECT_EQ(D().DrawMode, DrawModeKind::Alpha);
    EXPECT_TRUE(Lit(0, 400));
    EXPECT_EQ(LitIn(0, 330, 170, 410), 154);
}

TEST_F(GraphicsTest, PointPlotPaintsOnePixelPerAddress) {
    // Half of the space, (2048, 1560), is pixel (316, 200), and a quarter is (158, 300). A count
    // of exactly 2 shows that no line joins the points.
    Graph(Bytes{FS} + Address(2048, 1560) + Address(1024, 780));
    EXPECT_EQ(D().DrawMode, DrawModeKind::Point);
    EXPECT_TRUE(Lit(316, 200));
    EXPECT_TRUE(Lit(158, 300));
    EXPECT_EQ(LitIn(150, 190, 330, 310), 2);
}

TEST_F(GraphicsTest, PenColourIsFixedWhenGraphicsBegin) {
    Settings.colours.unprotectedDim = plat::MakeColour(0, 255, 0);
    Graph(Bytes{GS} + Address(0, 0));
    Settings.colours.unprotectedDim = plat::MakeColour(255, 255, 255);
    // The first address only moved, so pixel (0, 400) is painted here, after the setting has
    // changed, and must still get the colour graphics began with.
    Write(Address(1000, 500));
    EXPECT_EQ(plat::GetBackingPixel(MainWindow.window, 0, 400), plat::MakeColour(0, 255, 0));
}

TEST_F(GraphicsTest, ArbitraryBytesNeitherCrashNorLeaveTheTable) {
    // A fixed seed gives the same bytes in every run, so a failure can be repeated; the unsigned
    // arithmetic wraps by definition.
    std::uint32_t seed = 12345;
    const std::uint8_t known[] = {0,  1,  2,  3,  4,  5,  6,  8,  9,  50, 51, 52,
                                  53, 60, 61, 62, 70, 75, 76, 80, 81, 82, 83};
    for (int block = 0; block < 40; ++block) {
        // Random bytes can contain ESC CAN and end graphics, so each block enters them again.
        Bytes data = GraphicsOn;
        for (int i = 0; i < 2000; ++i) {
            seed = seed * 1103515245 + 12345;
            data.push_back(static_cast<std::uint8_t>(seed >> 16));
        }
        Write(data);
        EXPECT_NE(std::find(std::begin(known), std::end(known), Graphics.DecoderState),
                  std::end(known));
        EXPECT_LE(D().CharSize, 5);
    }
}

TEST_F(GraphicsTest, EntryCutBetweenTwoWritesStillStartsGraphics) {
    for (std::size_t cut = 1; cut < GraphicsOn.size(); ++cut) {
        SCOPED_TRACE(cut);
        // Each pass ends graphics and wipes the window, so the pixel at (0, 400) has to come from
        // the line drawn after this cut and not from the pass before.
        EndTransparentSession();
        plat::FillRectangle(MainWindow.window, plat::GetClientRect(MainWindow.window),
                            Settings.colours.background);
        Write(Bytes(GraphicsOn.begin(), GraphicsOn.begin() + static_cast<std::ptrdiff_t>(cut)));
        Write(Bytes(GraphicsOn.begin() + static_cast<std::ptrdiff_t>(cut), GraphicsOn.end()) +
              Bytes{GS} + Address(0, 0) + Address(1000, 500));
        EXPECT_EQ(Transparent.TransparentDisplayMode, DisplayGraphics);
        EXPECT_TRUE(Lit(0, 400));
        EXPECT_EQ(Row(0), std::string(80, ' '));
    }
}

TEST_F(GraphicsTest, EscapeEndingAWriteWaitsForTheNextByte) {
    // ESC CAN cut in two still ends graphics.
    Graph(Bytes{GS} + Address(0, 0) + Bytes{ESC});
    EXPECT_EQ(Transparent.TransparentDisplayMode, DisplayGraphics);
    Write(Bytes{CAN} + B("Text after"));
    EXPECT_EQ(Transparent.TransparentDisplayMode, DisplayText);
    EXPECT_FALSE(Graphics.drawing);
    EXPECT_EQ(Row(0), "Text after" + std::string(70, ' '));
    // Any other escape goes on as if it had come in one piece.
    Graph(Bytes{US, ESC});
    Write(Bytes{';'});
    EXPECT_EQ(D().CharSize, 3);
    EXPECT_EQ(Graphics.DecoderState, 5);
}

TEST_F(GraphicsTest, PictureIsDrawnAgainOnEveryRepaintUntilAnOrdinaryWrite) {
    Screen.ScreenShown = 1;
    Graph(Bytes{GS} + Address(0, 0) + Address(1000, 500) + Bytes{FS} + Address(2048, 1560) +
          Bytes{ESC, CAN} + B("Text under it"));
    // Below the text row: the line and the point.
    const int lit = LitIn(0, 16, 640, 400);
    ASSERT_EQ(lit, 154 + 1);
    ASSERT_TRUE(Lit(316, 200));
    for (int repaint = 0; repaint < 2; ++repaint) {
        plat::InvalidateWindow(MainWindow.window, true);
        Pump(50);
        EXPECT_EQ(LitIn(0, 16, 640, 400), lit);
        EXPECT_TRUE(Lit(316, 200));
    }
    // A new cell size scales the picture with it.
    Screen.CellWidth = 4;
    Screen.CellHeight = 8;
    plat::InvalidateWindow(MainWindow.window, true);
    Pump(50);
    // Cells of 4 x 8 halve the picture to 316 x 200 pixels: the line's start moves from (0, 400)
    // to (0, 200) and the point from (316, 200) to (158, 100).
    EXPECT_TRUE(Lit(0, 200));
    EXPECT_TRUE(Lit(158, 100));
    EXPECT_FALSE(Lit(316, 200));
    Screen.CellWidth = 8;
    Screen.CellHeight = 16;

    EndTransparentSession(); // what every ordinary write does first
    plat::InvalidateWindow(MainWindow.window, true);
    Pump(50);
    EXPECT_EQ(LitIn(0, 16, 640, 400), 0);
}

TEST_F(GraphicsTest, StatusClockDoesNotPaintOverThePicture) {
    Screen.ScreenShown = 1;
    // With 24 rows of 16 pixels the status row covers pixel rows 384 to 399, and Y 80 falls into
    // it at 400 - 10 = 390.
    Screen.ScreenRows = 24;
    // A line through the clock's place on the status row, at pixel row 390.
    Graph(Bytes{GS} + Address(3000, 80) + Address(4000, 80));
    ASSERT_TRUE(Lit(500, 390));
    plat::SendMessage(MainWindow.window, plat::WM_TIMER, TIMER_STATUS_TICK, 0);
    EXPECT_TRUE(Lit(500, 390));
    // The line paints columns 462 to 616 and leaves its end, 617, unpainted, so counting from 463
    // gives 154.
    EXPECT_EQ(LitIn(463, 390, 617, 390), 154);
}
