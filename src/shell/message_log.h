// The program's scrolling record of host text (line mode) and its own
// messages, and the line-mode view and editor that show and extend it.
#pragma once

#include "platform/win_types.h"

#include <deque>
#include <string>

inline constexpr int MessageLogCapacity = 75;
// Room of the typed line: the blank line that opens it.
inline constexpr int LineInputRoom = 80;

struct MessageLogState {
    std::deque<std::string> lines; // oldest first, at most 75
    unsigned LogTopLine = 0;       // index of the line on the first row of the view
    int LinePendingLength = 0;     // host characters gathered in the line buffer
    int LineInputLength = -1;      // characters typed, -1 while no input line is open
};

extern MessageLogState MessageLog;

void MessageLogAppend(const std::string& text);
void MessageLogAppendQuiet(const std::string& text);
void MessageLogFree();

// Number of whole rows the view shows.
int VisibleLogRows();
void PaintLineMode();                                          // WM_PAINT outside the 3270 view
void ScrollLineMode(plat::WParam wParam, plat::LParam lParam); // WM_VSCROLL
void LineEditorChar(unsigned character);                       // WM_LINE_CHAR
void EndOfLineModeRead();                                      // after each read in line mode
// The host text gathered without a line end, taken out of the line buffer;
// empty when there is none.
std::string TakePendingHostLine();

void ResetMessageLog();
