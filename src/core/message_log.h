// The program's scrolling record of host text (line mode) and its own
// messages: the store and its entry points. The shell's line-mode view
// shows it and its line editor extends it.
#pragma once

#include <deque>
#include <string>

inline constexpr int MessageLogCapacity = 75;
// Room of the typed line: the blank line that opens it.
inline constexpr int LineInputRoom = 80;

// ResetMessageLog() sets each field back to its start value: a new field
// needs a line there.
struct MessageLogState {
    std::deque<std::string> lines; // oldest first, at most 75
    unsigned LogTopLine = 0;       // index of the line on the first row of the view
    int LinePendingLength = 0;     // host characters gathered in the line buffer
    int LineInputLength = -1;      // characters typed, -1 while no input line is open
};

extern MessageLogState MessageLog;

// Adds a line and lets the view show it.
void MessageLogAppend(const std::string& text);
// Adds a line without showing it yet.
void MessageLogAppendQuiet(const std::string& text);
void MessageLogFree();
// Lines added since the start, so that the line editor notices when its
// input line is no longer the last line of the log.
unsigned long MessageLogAppendCount();

void ResetMessageLog();
