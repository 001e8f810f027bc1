// Entering and leaving 3270 mode, decided after every option command.
#pragma once

void CheckModeSwitch();

// The views alone, for TN3270E's NVT-DATA: the records stay framed while
// the window shows the line-mode log, and 3270-DATA brings the screen back
// (cleared, at the default size).
void ShowLineModeView();
void Show3270View();
