// The bitmap resource MLOGO: 100 x 120 pixels in 16 colours.
#pragma once

#include "platform/win_types.h"

#include <array>
#include <cstdint>

inline constexpr int LogoWidth = 100;
inline constexpr int LogoHeight = 120;

// One row per line, one hex digit (a palette index) per pixel.
extern const char* const LogoRows[LogoHeight];
extern const std::array<plat::Colour, 16> LogoPalette;

// The rows as palette indexes, row by row.
const std::array<std::uint8_t, LogoWidth * LogoHeight>& LogoPixels();
