// Mouse selection on the 3270 screen, the clipboard commands of the Edit
// menu, Print Screen and the printer setup.
#pragma once

#include "platform/win_types.h"

void ClearSelection();
// WM_MOUSEACTIVATE, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, right and middle buttons.
void SelectionMouse(unsigned message, plat::WParam wParam, plat::LParam lParam);
// Commands 1030 to 1037, 1050 and 1083.
void SelectionCommand(int commandId);
// Releases the printer setup (on close).
void ReleasePrinterSetup();
void ResetSelection();
