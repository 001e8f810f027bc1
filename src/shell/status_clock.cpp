#include "shell/status_clock.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "hostprint/graphics_picture.h"
#include "platform/drawing.h"

#include <algorithm>
#include <ctime>

int StatusClockColumn(std::size_t length) {
    // A twelve-character type name such as IBM-3279-5-E would run one cell past
    // column 80; such a text ends at the last column instead.
    const int fit = Screen.ScreenColumns - static_cast<int>(length);
    return std::max(0, std::min(60, fit));
}

std::string StatusClockText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    std::string clock = text;
    if (MainWindow.ConnectionState == LineMode) clock += " NVT";
    if (MainWindow.ConnectionState == Mode3270) clock += " " + Settings.termType;
    return clock;
}

void DrawStatusClock() {
    // A picture on a screen of fewer than 25 rows covers the status row.
    if (PictureShown() && Screen.ScreenRows * Screen.CellHeight < PictureArea().bottom) return;
    const std::string text = StatusClockText();
    plat::DrawTextRun(MainWindow.window, MainWindow.screenFont,
                      StatusClockColumn(text.size()) * Screen.CellWidth + 1,
                      Screen.ScreenRows * Screen.CellHeight,
                      reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                      plat::MakeColour(255, 0, 255), Settings.colours.background);
}
