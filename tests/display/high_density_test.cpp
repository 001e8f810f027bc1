// On a screen of two device pixels per unit the backing image holds every
// device pixel: text is drawn at the screen's density, not enlarged, and
// lines and reads of the image stay in the program's units. The offscreen
// run starts this test program again with a scale factor of 2.
#include "core/screen_model.h"
#include "core/session.h"
#include "platform/drawing.h"
#include "platform/qt_main_window.h"
#include "platform/window.h"
#include "shell/render.h"
#include "support/command_output.h"
#include "support/program_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string ThisProgram() {
    std::array<char, 4096> path{};
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    return n > 0 ? std::string(path.data(), static_cast<std::size_t>(n)) : std::string();
}

bool AtDoubleDensity() {
    const char* factor = std::getenv("QT_SCALE_FACTOR");
    return factor && std::string(factor) == "2";
}

TEST(HighDensity, WindowIsSharpAtTwoDevicePixelsPerUnit) {
    if (AtDoubleDensity()) GTEST_SKIP() << "this is the run at double density";
    int code = -1;
    const std::string output =
        CommandOutput("QT_SCALE_FACTOR=2 QT_QPA_PLATFORM=offscreen '" + ThisProgram() +
                          "' --gtest_filter='HighDensityScreen.*' 2>&1",
                      code);
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

class HighDensityScreen : public ProgramTest {
  protected:
    void SetUp() override {
        if (!AtDoubleDensity()) GTEST_SKIP() << "runs at double density from HighDensity";
        ProgramTest::SetUp();
    }
    void TearDown() override {
        if (AtDoubleDensity()) ProgramTest::TearDown();
    }
};

TEST_F(HighDensityScreen, BackingImageHoldsEveryDevicePixel) {
    WriteIni(OlderIniFont);
    ASSERT_TRUE(Start());
    Pump(20);
    const plat::MainWindowData& data = *plat::MainData();
    ASSERT_EQ(data.client->devicePixelRatioF(), 2.0);
    EXPECT_EQ(data.backing.devicePixelRatio(), 2.0);
    EXPECT_EQ(data.backing.width(), 2 * data.client->width());
    EXPECT_EQ(data.backing.height(), 2 * data.client->height());

    MainWindow.ConnectionState = Mode3270;
    Screen.ScreenShown = 1;
    Screen.CharBuffer.fill(0);
    Screen.CharBuffer[0] = 'W';
    RepaintScreen();
    const plat::Colour background = plat::GetBackingPixel(MainWindow.window, 0, 0);
    // Text at the screen's density: neighbouring device pixels of the glyph
    // differ somewhere, which an enlarged drawing never shows.
    const QImage& image = data.backing;
    bool finer = false;
    for (int y = 0; y < 2 * Screen.CellHeight && !finer; ++y)
        for (int x = 2; x < 2 * (Screen.CellWidth + 1) && !finer; x += 2)
            finer = image.pixel(x, y) != image.pixel(x + 1, y);
    EXPECT_TRUE(finer);
    // A line of one unit covers two device pixels each way; reads are in units.
    const int y = 10 * Screen.CellHeight;
    plat::DrawLine(MainWindow.window, 5, y, 9, y, plat::MakeColour(255, 0, 0));
    EXPECT_EQ(plat::GetBackingPixel(MainWindow.window, 8, y), plat::MakeColour(255, 0, 0));
    EXPECT_EQ(plat::GetBackingPixel(MainWindow.window, 9, y), background);
    EXPECT_EQ(image.pixel(17, 2 * y + 1), qRgb(255, 0, 0));
    EXPECT_NE(image.pixel(18, 2 * y), qRgb(255, 0, 0));
    MainWindow.ConnectionState = NotConnected;
}

} // namespace
