// The texts of the socket layer's error numbers.
#pragma once

#include <cstdint>

struct WinsockErrorRow {
    std::uint16_t code;
    const char* text;
};

inline constexpr int WinsockErrorRows = 31;
// Searched in order; the first row whose code matches gives the text.
extern const WinsockErrorRow WinsockErrorTable[WinsockErrorRows];
