// A rendered picture, strokes and stroke-font text, against a reference
// image kept beside this test. MRX_WRITE_REFERENCE=1 rewrites the image.
#include "hostprint_fixture.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "platform/drawing.h"

#include <QImage>

#include <cstdlib>

namespace {

constexpr std::uint8_t ESC = 0x1B, GS = 0x1D, US = 0x1F, CAN = 0x18;
// Pixel row 400, where Y 0 would be drawn, is left out; the lowest stroke here, at Y 200, is in
// row 375.
constexpr int Width = 79 * 8, Height = 25 * 16;
const std::string ReferencePath = std::string(MRX_TESTS_DIR) + "/hostprint/picture.png";

Bytes Address(int x, int y) {
    return {static_cast<std::uint8_t>(0x20 | (y >> 7)),
            static_cast<std::uint8_t>(0x60 | ((y >> 2) & 31)),
            static_cast<std::uint8_t>(0x20 | (x >> 7)),
            static_cast<std::uint8_t>(0x40 | ((x >> 2) & 31))};
}

QImage Backing() {
    QImage image(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const plat::Colour c = plat::GetBackingPixel(MainWindow.window, x, y);
            image.setPixel(x, y, qRgb(plat::RedOf(c), plat::GreenOf(c), plat::BlueOf(c)));
        }
    return image;
}

} // namespace

TEST_F(HostPrintTest, RenderedPictureMatchesTheReference) {
    // The first polyline is a box that runs on into its diagonal, and after the second GS come two
    // slanting strokes above it. ESC 0x0C clears the window first, so nothing older gets into the
    // comparison.
    Bytes picture = Bytes{ESC, '[', '<', '1', 'h', US, ESC, 0x0C, GS} + Address(200, 200) +
                    Address(3800, 200) + Address(3800, 2000) + Address(200, 2000) +
                    Address(200, 200) + Address(3800, 2000) + Bytes{GS} + Address(200, 2000) +
                    Address(2000, 2900) + Address(3800, 2000);
    // GS with a single address only moves, which places the text that US then starts. The four
    // bytes after ESC M C are the integers 0, 100 (0x46 0x34) and 0, which select a larger
    // character size.
    picture = picture + Bytes{GS} + Address(400, 1200) + Bytes{US, ESC, '8'} +
              B("MRX3270 {Tek} 4014? @$#%&") + Bytes{0x0A} + B("abcdefghijklmnopqrstuvwxyz") +
              Bytes{ESC, 'M', 'C', 0x30, 0x46, 0x34, 0x30, GS} + Address(600, 500) + Bytes{US} +
              B("0123456789") + Bytes{ESC, CAN};
    Write(picture);
    const QImage rendered = Backing();
    // Any value counts, even an empty one. The fresh image is then read back and compared too, so
    // the test still checks that it was stored intact.
    if (std::getenv("MRX_WRITE_REFERENCE")) {
        ASSERT_TRUE(rendered.save(QString::fromStdString(ReferencePath)));
    }

    QImage reference(QString::fromStdString(ReferencePath));
    ASSERT_FALSE(reference.isNull()) << ReferencePath;
    // Both images need the same format, or a stored alpha channel could make equal colours compare
    // as different.
    reference = reference.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(reference.size(), rendered.size());
    int differing = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            differing += reference.pixel(x, y) != rendered.pixel(x, y);
    EXPECT_EQ(differing, 0);
}
