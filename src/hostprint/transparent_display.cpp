#include "hostprint/transparent_display.h"

#include "core/screen_model.h"
#include "core/settings.h"
#include "core/terminal_view.h"
#include "hostprint/graphics_picture.h"
#include "hostprint/transparent.h"
#include "hostprint/transparent_state.h"

#include <algorithm>
#include <cstring>

void ShowTransparentLine(const std::uint8_t* line) {
    const int columns = Screen.ScreenColumns;
    const int size = std::min(Screen.ScreenSize, PlaneSize);
    std::uint8_t* chars = Screen.CharBuffer.data();
    if (Transparent.TransparentFill < size) {
        std::memcpy(chars + Transparent.TransparentFill, line, static_cast<std::size_t>(columns));
        Transparent.TransparentFill += columns;
    } else {
        std::memmove(chars, chars + columns, static_cast<std::size_t>(size - columns));
        std::memcpy(chars + size - columns, line, static_cast<std::size_t>(columns));
    }
    Transparent.redrawPending = true;
}

void DrawTransparentText() {
    if (!Transparent.redrawPending) return;
    Transparent.redrawPending = false;
    for (int row = 0; row < Screen.ScreenRows; ++row)
        View().DrawTextRun(1, row * Screen.CellHeight,
                           Screen.CharBuffer.data() + row * Screen.ScreenColumns,
                           static_cast<std::size_t>(Screen.ScreenColumns),
                           Settings.colours.unprotectedDim, Settings.colours.background);
    // Text shown after ESC CAN lies under the picture, as on a repaint.
    RedrawPicture();
}
