// Mouse selection on the 3270 screen, the clipboard commands of the Edit
// menu, Print Screen and the printer setup.
#pragma once

#include "core/screen_model.h"
#include "platform/win_types.h"

#include <array>
#include <cstdint>
#include <string>

// The largest dynamic screen with a line end after each of its rows fits.
inline constexpr int SelectionTextSize = PlaneSize + 2 * (PlaneSize / 80) + 16;
inline constexpr int PasteLimit = 4095;    // characters typed by one Paste
inline constexpr int PrintLineSize = 4096; // characters of one printed line

enum SelectionStateValue : int { SelectionIdle = 0, SelectionSelecting = 1, SelectionSelected = 2 };

struct SelectionData {
    int SelectionState = SelectionIdle;
    int SelectionStart = 0; // buffer position where the button went down
    int SelectionEnd = 0;   // buffer position where it came up
    // Pixel origins of the anchor cell and the moving cell; kept after the
    // selection ends, because removing a highlight inverts them again.
    plat::Point SelectionAnchor, SelectionPoint;
    int MouseActivated = 0;     // the next left press only activated the window
    int ClipboardHoldsCopy = 0; // set by Copy, cleared by Clear
    int AppendNewLine = 0;      // set by Append All for the next text
    bool Rectangular = false;   // Alt held when the drag began: a block of cells
    // What this program put on the clipboard: Append adds to it.
    std::string collection;
    std::array<std::uint8_t, SelectionTextSize> text{};
    int textLength = 0; // terminating zero included
};

extern SelectionData Selection;

void ClearSelection();
// WM_MOUSEACTIVATE, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, right and middle buttons.
void SelectionMouse(unsigned message, plat::WParam wParam, plat::LParam lParam);
// Commands 1030 to 1037, 1050 and 1083.
void SelectionCommand(int commandId);
// Releases the printer setup (on close).
void ReleasePrinterSetup();
void ResetSelection();

// Inverts the cells from anchor to point (its own inverse) and updates Copy
// and Append for the selection state.
void InvertSelection(plat::Point anchor, plat::Point point);
// The screen changed its size: a selection of the old cells is given up
// without inverting them back (the whole screen is drawn again).
void DropSelection();
// Fills Selection.text from SelectionStart..SelectionEnd, removing the
// highlight; returns the length with the terminating zero.
int BuildSelectionText();
// The selected text, the highlight left as it is.
std::string SelectionTextNow();
// Copy, Append, Print and Save as by what there is to copy and what this
// program put on the clipboard; Paste in a 3270 session.
void UpdateEditMenu();
// Whether the 3270 screen (live or kept) is on view.
bool ScreenOnView();

// The commands, each as the Edit menu starts it.
void CopySelection();
void CopyAll();
void AppendSelection();
void AppendAll();
void ClearClipboard();
void PasteClipboard();
void PrintClipboard();
void PrintScreen();
void SaveClipboardAs();
void PrinterSetupCommand();
