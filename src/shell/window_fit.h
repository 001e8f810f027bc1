// The window and the screen font fit each other. A window the program
// sizes takes the size of the grid in the chosen font, never more than the
// screen offers (the font shrinks instead); a window the user sized,
// maximised or made full screen keeps its size, and the font follows it so
// that the grid fills it, centred.
#pragma once

#include "platform/drawing.h"
#include "platform/window.h"

struct WindowFitState {
    plat::FontHandle font = plat::NoFont;                    // the screen font this fit made
    int pixels = 0;                                          // its size
    plat::WindowMode restoreMode = plat::WindowMode::Normal; // left by full screen
    plat::WindowMode lastMode = plat::WindowMode::Normal;    // at the last size change
};
extern WindowFitState WindowFit;
void ResetWindowFit();

// Measures the cell of the screen font, sizes the window or the font, and
// centres the grid.
void FitMainWindow();
// After the window changed size: the font follows a window that is not the
// program's size, and the grid is centred again.
void FollowWindowSize();
// The caret takes the cell: a block, or a bar while insert mode is on.
void ShapeCaret();

// A first start without a font in the INI file uses the IBM 3270 face at
// the size that fits the grid into about two thirds of the screen.
void ChooseFirstStartFont();
// The window's size and state from the INI file, applied to the new window.
void RestoreWindowPlacement();
// The window's position, size and state written to the INI file.
void SaveWindowPlacement();
void ToggleFullScreen();
