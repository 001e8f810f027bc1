// The terminal view of the real main window: protocol code's calls on the
// view become drawing, caret, menu and layout calls of the shell.
#pragma once

#include "core/terminal_view.h"

// Makes the main window the view of the protocol code.
void InstallWindowView();
