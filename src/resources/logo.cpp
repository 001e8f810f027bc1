/*
 * Decodes the logo from its text rows into palette indexes, one byte per pixel. LogoPixels does
 * this on its first call and keeps the result, and LogoPalette gives the colour for each index.
 * Damaged or short rows come out as index 15, white, instead of failing.
 */
#include "resources/logo.h"

// The sixteen colours of the old VGA palette.
const std::array<plat::Colour, 16> LogoPalette = {
    plat::MakeColour(0, 0, 0),       plat::MakeColour(0, 0, 128),
    plat::MakeColour(0, 128, 0),     plat::MakeColour(0, 128, 128),
    plat::MakeColour(128, 0, 0),     plat::MakeColour(128, 0, 128),
    plat::MakeColour(128, 128, 0),   plat::MakeColour(192, 192, 192),
    plat::MakeColour(128, 128, 128), plat::MakeColour(0, 0, 255),
    plat::MakeColour(0, 255, 0),     plat::MakeColour(0, 255, 255),
    plat::MakeColour(255, 0, 0),     plat::MakeColour(255, 0, 255),
    plat::MakeColour(255, 255, 0),   plat::MakeColour(255, 255, 255),
};

namespace {

std::uint8_t HexDigit(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    // Only capital letters count as digits: 'A' gives 10, but 'a' falls through to 15.
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    return 15; // a damaged digit shows as the background
}

} // namespace

const std::array<std::uint8_t, LogoWidth * LogoHeight>& LogoPixels() {
    static const auto pixels = [] {
        std::array<std::uint8_t, LogoWidth * LogoHeight> p{};
        for (int row = 0; row < LogoHeight; ++row) {
            const char* line = LogoRows[row];
            bool ended = false;
            for (int column = 0; column < LogoWidth; ++column) {
                // Once the terminator is met, ended stays true and its short circuit keeps
                // line[column] from being read beyond the end of a short row.
                ended = ended || line[column] == '\0';
                // Rows follow one another without padding, so row 2, column 5 is index 2 * 100 + 5
                // = 205.
                p[static_cast<std::size_t>(row * LogoWidth + column)] =
                    ended ? 15 : HexDigit(line[column]);
            }
        }
        return p;
    }();
    return pixels;
}
