#include "shell/status_clock.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "hostprint/graphics_picture.h"
#include "platform/drawing.h"

#include <ctime>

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
    plat::DrawTextRun(MainWindow.window, MainWindow.screenFont, 60 * Screen.CellWidth + 1,
                      Screen.ScreenRows * Screen.CellHeight,
                      reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                      plat::MakeColour(255, 0, 255), Settings.colours.background);
}
