// The 3270 screen as text, for checks and failure messages: attribute
// positions and nulls as blanks.
#pragma once

#include "core/screen_model.h"

#include <string>

inline std::string ScreenRow(int row) {
    std::string text;
    for (int c = 0; c < Screen.ScreenColumns; ++c) {
        const auto p = static_cast<std::size_t>(row * Screen.ScreenColumns + c);
        const std::uint8_t ch = Screen.CharBuffer[p];
        text.push_back(Screen.AttrBuffer[p] != 0 || ch == 0 ? ' ' : static_cast<char>(ch));
    }
    return text;
}

inline std::string ScreenText() {
    std::string text;
    for (int r = 0; r < Screen.ScreenRows; ++r)
        text += ScreenRow(r) + "\n";
    return text;
}
