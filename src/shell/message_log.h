// The line-mode view and editor that show and extend the message log.
#pragma once

#include "core/message_log.h"
#include "platform/win_types.h"

// Number of whole rows the view shows.
int VisibleLogRows();
void PaintLineMode();                                          // WM_PAINT outside the 3270 view
void ScrollLineMode(plat::WParam wParam, plat::LParam lParam); // WM_VSCROLL
void LineEditorChar(unsigned character);                       // WM_LINE_CHAR
void EndOfLineModeRead();                                      // after each read in line mode
// The host text gathered without a line end, taken out of the line buffer;
// empty when there is none.
std::string TakePendingHostLine();

// Shows the log after MessageLogAppend: repainted, scrolled to its end.
void ShowLogGrowth();

void ResetLineEditor();
