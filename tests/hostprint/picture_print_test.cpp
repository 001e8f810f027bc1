// Print Screen while a picture is shown: the picture as it stands on the
// window goes into a PDF file, read back with pdfimages.
#include "hostprint_fixture.h"

#include "support/command_output.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/drawing.h"
#include "resources/command_ids.h"

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr std::uint8_t ESC = 0x1B, GS = 0x1D;

Bytes Address(int x, int y) {
    return {static_cast<std::uint8_t>(0x20 | (y >> 7)),
            static_cast<std::uint8_t>(0x60 | ((y >> 2) & 31)),
            static_cast<std::uint8_t>(0x20 | (x >> 7)),
            static_cast<std::uint8_t>(0x40 | ((x >> 2) & 31))};
}

bool Near(QRgb pixel, plat::Colour colour) {
    // Each channel may be off by up to 47, which leaves room for a picture stored with lossy
    // compression.
    auto close = [](int a, int b) { return std::abs(a - b) < 48; };
    return close(qRed(pixel), static_cast<int>(plat::RedOf(colour))) &&
           close(qGreen(pixel), static_cast<int>(plat::GreenOf(colour))) &&
           close(qBlue(pixel), static_cast<int>(plat::BlueOf(colour)));
}

} // namespace

TEST_F(HostPrintTest, PrintScreenPrintsThePictureAsItIsShown) {
    const std::string pdf = directory + "/screen.pdf";
    WriteIni("[MRX3270]\ndevice=PDF,PDF," + pdf + "\n");
    Screen.ScreenShown = 1;
    // A frame round the space, drawn thick enough to survive any compression.
    Bytes frame = Bytes{ESC, '[', '<', '1', 'h', GS};
    // The five frames lie 8 units apart, about one pixel in either direction, so together they
    // form a solid band. Each repeats its first corner to close itself, and without a new GS a
    // short stroke leads on to the next frame.
    for (int d = 0; d < 40; d += 8)
        frame = frame + Address(200 + d, 200 + d) + Address(3800 - d, 200 + d) +
                Address(3800 - d, 2800 - d) + Address(200 + d, 2800 - d) +
                Address(200 + d, 200 + d);
    Write(frame);
    Command(IDM_PRINT_SCREEN);
    ASSERT_TRUE(std::filesystem::exists(pdf));

    const std::string prefix = directory + "/page";
    CommandOutput("pdfimages -png '" + pdf + "' '" + prefix + "' 2>/dev/null");
    QImage printed(QString::fromStdString(prefix + "-000.png"));
    ASSERT_FALSE(printed.isNull()) << CommandOutput("pdfimages -list '" + pdf + "' 2>&1");
    // The whole graphics area, pixel for pixel.
    ASSERT_EQ(printed.width(), 79 * 8);
    // One row more than 25 cells of 16: Y 0 is drawn in pixel row 400.
    ASSERT_EQ(printed.height(), 25 * 16 + 1);
    const plat::Colour pen = Settings.colours.unprotectedDim;
    const plat::Colour background = Settings.colours.background;
    int lit = 0, matching = 0;
    for (int y = 0; y < printed.height(); ++y)
        for (int x = 0; x < printed.width(); ++x) {
            const plat::Colour shown = plat::GetBackingPixel(MainWindow.window, x, y);
            // Counts the pen on the window itself, so that an empty window matched by an empty
            // page cannot pass.
            lit += shown == pen;
            matching += Near(printed.pixel(x, y), shown);
        }
    EXPECT_GT(lit, 1000);
    // Of the 632 * 401 = 253432 pixels at most 2534 may differ. The band alone covers several
    // thousand, so it cannot be missing from a print that passes.
    EXPECT_GT(matching, printed.width() * printed.height() * 99 / 100);
    // The point lies inside the frame, which must not come out filled.
    EXPECT_TRUE(Near(printed.pixel(316, 100), background));
}
