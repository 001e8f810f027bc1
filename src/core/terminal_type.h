// The screen size that the configured terminal type announces to the host.
#pragma once

#include <string>

// 32 rows for IBM-3278-3, 43 for IBM-3278-4, else 24 (first 10 characters,
// letter case ignored).
int TerminalTypeRows(const std::string& termType);

// Outside 3270 mode the screen takes the model of the configured terminal
// type (a basic model at its one size, any other at 24 x 80), so that
// every connection starts with the size it announces. A 3270
// screen keeps its size: the host writes for the type it was told.
void FollowTerminalType();
