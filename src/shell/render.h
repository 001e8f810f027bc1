// Drawing the 3270 screen, the changed range and the status line.
#pragma once

#include "platform/win_types.h"

void PaintScreen(plat::WindowHandle window);
void RepaintScreen();
void RepaintRange();
void PaintStatusLine();
// Turns the blink phase (about once a second) and draws the blinking cells again.
void BlinkTick();
bool BlinkPhaseShown();
