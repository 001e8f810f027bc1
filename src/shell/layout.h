// The window's size follows from the screen font and the terminal model;
// in 3270 mode one or two lines of push buttons stand below the status row.
#pragma once

#include "platform/win_types.h"

struct ButtonSpec {
    int line; // 1 or 2
    const char* label;
    int commandId;
    int firstCell;
    int widthCells;
};
extern const ButtonSpec ButtonTable[12];

struct LayoutState {
    int ButtonBarsShown = 0;
    plat::WindowHandle buttons[12] = {};
};
extern LayoutState Layout;

int ButtonLineHeight();
void FitMainWindow();
void CreateButtonBars();
void DestroyButtonBars();
// The host switched between the default and the alternate screen size.
void FollowScreenSize();
void CentreDialog(plat::WindowHandle dialog, int yOffset);

void ResetLayout();
