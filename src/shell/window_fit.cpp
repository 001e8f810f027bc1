#include "shell/window_fit.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/caret.h"
#include "platform/profile.h"
#include "shell/layout.h"
#include "shell/selection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

WindowFitState WindowFit;

void ResetWindowFit() {
    WindowFit = WindowFitState{};
}

namespace {

constexpr int SmallestPixels = 4;
constexpr int LargestPixels = 200;
constexpr const char* FirstStartFace = "IBM 3270";
constexpr const char* PlacementSection = ProgramName;

struct Size {
    int width = 0, height = 0;
};

int StartPixels() {
    const int pixels = std::abs(Settings.font.lfHeight);
    return std::clamp(pixels == 0 ? 12 : pixels, SmallestPixels, LargestPixels);
}

int ButtonLinesHeight() {
    if (MainWindow.ConnectionState != Mode3270) return 0;
    return ((Settings.buttonLine1 ? 1 : 0) + (Settings.buttonLine2 ? 1 : 0)) * ButtonLineHeight();
}

int CellHeightOf(const plat::TextMetrics& m) {
    return m.tmHeight + m.tmExternalLeading;
}

// The grid's client size for a cell: 80.5 columns, the rows and the status
// row, and the button lines of a 3270 session.
Size GridSize(int cellWidth, int cellHeight, int buttons) {
    return Size{static_cast<int>((Screen.ScreenColumns + 0.5) * cellWidth),
                (Screen.ScreenRows + 1) * cellHeight + buttons};
}

bool Fits(const plat::TextMetrics& m, Size room, int buttons) {
    const Size grid = GridSize(m.tmAveCharWidth, CellHeightOf(m), buttons);
    return grid.width <= room.width && grid.height <= room.height;
}

plat::TextMetrics MeasureAt(const plat::LogFont& face, int pixels) {
    plat::LogFont f = face;
    f.lfHeight = -pixels;
    return plat::MeasureFont(f);
}

// The largest size of the face, up to 'limit', whose grid fits the room;
// the smallest size when none does.
int LargestFitting(const plat::LogFont& face, Size room, int buttons, int limit) {
    int low = SmallestPixels, high = std::max(SmallestPixels, limit);
    if (Fits(MeasureAt(face, high), room, buttons)) return high;
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        if (Fits(MeasureAt(face, middle), room, buttons))
            low = middle;
        else
            high = middle;
    }
    return low;
}

// The screen font made by someone else (start-up, the font dialog) is the
// chosen font at its starting size.
void NoteForeignFont() {
    if (MainWindow.screenFont != WindowFit.font) {
        WindowFit.font = MainWindow.screenFont;
        WindowFit.pixels = StartPixels();
    }
}

void UseFontPixels(int pixels) {
    if (pixels == WindowFit.pixels && MainWindow.screenFont == WindowFit.font) return;
    plat::LogFont f = Settings.font;
    f.lfHeight = -pixels;
    const plat::FontHandle font = plat::CreateFontFromLogFont(f);
    if (font == plat::NoFont) return;
    if (MainWindow.screenFont != plat::NoFont) plat::DeleteFontHandle(MainWindow.screenFont);
    MainWindow.screenFont = font;
    WindowFit.font = font;
    WindowFit.pixels = pixels;
}

void TakeCell() {
    const plat::TextMetrics metrics = plat::GetFontMetrics(MainWindow.screenFont);
    if (metrics.tmAveCharWidth <= 0) return;
    const int height = CellHeightOf(metrics);
    const int width = metrics.tmAveCharWidth;
    if (height != Screen.CellHeight || width != Screen.CellWidth) {
        // A highlight of the old cells would no longer cover the text.
        ClearSelection();
        Screen.CellHeight = height;
        Screen.CellWidth = width;
        plat::InvalidateWindow(MainWindow.window, true);
    }
    UpdateCaretPosition();
    ShapeCaret();
}

bool FollowsWindow() {
    return plat::GetWindowMode(MainWindow.window) != plat::WindowMode::Normal ||
           plat::WindowSizedByUser(MainWindow.window);
}

Size ClientSize() {
    const plat::Rect client = plat::GetClientRect(MainWindow.window);
    return Size{client.Width(), client.Height()};
}

void CentreGrid() {
    const Size client = ClientSize();
    const Size grid = GridSize(Screen.CellWidth, Screen.CellHeight, ButtonLinesHeight());
    plat::SetContentOrigin(MainWindow.window,
                           plat::Point{std::max(0, (client.width - grid.width) / 2),
                                       std::max(0, (client.height - grid.height) / 2)});
}

// The font follows the client area.
void FitFontToClient() {
    NoteForeignFont();
    UseFontPixels(LargestFitting(Settings.font, ClientSize(), ButtonLinesHeight(), LargestPixels));
    TakeCell();
}

// The window takes the grid's size in the chosen font, within the screen.
void FitWindowToFont() {
    NoteForeignFont();
    const plat::WindowHandle window = MainWindow.window;
    const plat::Rect client = plat::GetClientRect(window);
    const plat::Rect outer = plat::GetWindowRect(window);
    const int frameWidth = outer.Width() - client.Width();
    const int frameHeight = outer.Height() - client.Height();
    const plat::Rect screen = plat::AvailableScreenArea(window);
    const Size room{screen.Width() - frameWidth, screen.Height() - frameHeight};
    const int buttons = ButtonLinesHeight();
    // The current font when it is the chosen size (its metrics are the ones
    // the window is measured by); a smaller one when the grid would not fit.
    if (WindowFit.pixels != StartPixels() ||
        !Fits(plat::GetFontMetrics(MainWindow.screenFont), room, buttons)) {
        const int start = StartPixels();
        const bool startFits = Fits(MeasureAt(Settings.font, start), room, buttons);
        UseFontPixels(startFits ? start : LargestFitting(Settings.font, room, buttons, start));
    }
    TakeCell();
    const Size grid = GridSize(Screen.CellWidth, Screen.CellHeight, buttons);
    const int width = grid.width + frameWidth;
    const int height = grid.height + frameHeight;
    // The whole window on the screen: moved up and left when it would reach
    // past the screen's right or bottom edge.
    const int left = std::max(screen.left, std::min(outer.left, screen.right - width));
    const int top = std::max(screen.top, std::min(outer.top, screen.bottom - height));
    plat::MoveWindow(window, left, top, width, height, true);
}

} // namespace

void FitMainWindow() {
    if (MainWindow.window == plat::NoWindow) return;
    if (FollowsWindow())
        FitFontToClient();
    else
        FitWindowToFont();
    CentreGrid();
}

void FollowWindowSize() {
    if (MainWindow.window == plat::NoWindow || plat::IsIconic(MainWindow.window)) return;
    const plat::WindowMode mode = plat::GetWindowMode(MainWindow.window);
    const bool restored = mode == plat::WindowMode::Normal && WindowFit.lastMode != mode;
    WindowFit.lastMode = mode;
    if (FollowsWindow())
        FitFontToClient();
    else if (restored) // back from maximised or full screen: the chosen font again
        FitWindowToFont();
    CentreGrid();
}

void ShapeCaret() {
    const int width = Screen.InsertMode ? std::max(2, Screen.CellWidth / 4) : Screen.CellWidth;
    plat::SetCaretSize(width, Screen.CellHeight);
}

void ChooseFirstStartFont() {
    if (!plat::GetPrivateProfileString("fontdata", "fontname", "", 32, Settings.iniPath).empty())
        return;
    if (!plat::FontFaceInstalled(FirstStartFace)) return;
    plat::LogFont face = Settings.font;
    face.lfFaceName = FirstStartFace;
    const plat::Rect screen = plat::AvailableScreenArea(plat::NoWindow);
    const Size room{screen.Width() * 2 / 3, screen.Height() * 2 / 3};
    face.lfHeight = -LargestFitting(face, room, 0, LargestPixels);
    Settings.font = face;
}

namespace {

struct ModeName {
    plat::WindowMode mode;
    const char* name;
};
constexpr ModeName ModeNames[] = {
    {plat::WindowMode::Normal, "normal"},
    {plat::WindowMode::Maximised, "maximized"},
    {plat::WindowMode::FullScreen, "fullscreen"},
};

void WritePlacementKey(const char* key, const std::string& value) {
    plat::WritePrivateProfileString(PlacementSection, key, value.c_str(), Settings.iniPath);
}

} // namespace

void RestoreWindowPlacement() {
    const plat::WindowHandle window = MainWindow.window;
    const int width =
        plat::GetPrivateProfileInt(PlacementSection, "windowwidth", 0, Settings.iniPath);
    const int height =
        plat::GetPrivateProfileInt(PlacementSection, "windowheight", 0, Settings.iniPath);
    if (width >= plat::MinimumWindowWidth && height >= plat::MinimumWindowHeight) {
        // Within the screen; the position is kept on it after the show.
        const plat::Rect screen = plat::AvailableScreenArea(window);
        plat::SetInnerSize(window, std::min(width, screen.Width()),
                           std::min(height, screen.Height()));
        plat::SetWindowSizedByUser(window, true);
    }
    const std::string state = plat::GetPrivateProfileString(PlacementSection, "windowstate",
                                                            "normal", 16, Settings.iniPath);
    for (const ModeName& m : ModeNames)
        if (MatchesWord(state, m.name, std::strlen(m.name) + 1))
            plat::SetWindowMode(window, m.mode);
    FitMainWindow();
}

void SaveWindowPlacement() {
    const plat::WindowHandle window = MainWindow.window;
    const plat::WindowMode mode = plat::GetWindowMode(window);
    for (const ModeName& m : ModeNames)
        if (m.mode == mode) WritePlacementKey("windowstate", m.name);
    // The normal window's size only when the user chose it: a window the
    // program sized follows the font next time as well.
    if (mode == plat::WindowMode::Normal && plat::WindowSizedByUser(window)) {
        const plat::Point size = plat::GetInnerSize(window);
        WritePlacementKey("windowwidth", std::to_string(size.x));
        WritePlacementKey("windowheight", std::to_string(size.y));
    } else if (mode == plat::WindowMode::Normal) {
        plat::WritePrivateProfileString(PlacementSection, "windowwidth", nullptr, Settings.iniPath);
        plat::WritePrivateProfileString(PlacementSection, "windowheight", nullptr,
                                        Settings.iniPath);
    }
}

void ToggleFullScreen() {
    const plat::WindowHandle window = MainWindow.window;
    const plat::WindowMode mode = plat::GetWindowMode(window);
    if (mode == plat::WindowMode::FullScreen) {
        plat::SetWindowMode(window, WindowFit.restoreMode);
    } else {
        WindowFit.restoreMode = mode;
        plat::SetWindowMode(window, plat::WindowMode::FullScreen);
    }
}
