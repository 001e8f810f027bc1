// The window's layout: the grid of the terminal model, the status row and,
// in 3270 mode, one or two lines of push buttons below it.
#pragma once

#include "platform/win_types.h"
#include "shell/window_fit.h"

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
void CreateButtonBars();
void DestroyButtonBars();
// The host switched between the default and the alternate screen size.
void FollowScreenSize();
void CentreDialog(plat::WindowHandle dialog, int yOffset);

void ResetLayout();
