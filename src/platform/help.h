// The help viewer: the program's help pages by context.
#pragma once

#include "platform/win_types.h"

#include <string>

enum HelpCommand : unsigned { HELP_CONTEXT = 1, HELP_QUIT = 2, HELP_INDEX = 3 };

bool WinHelp(plat::WindowHandle owner, const std::string& file, unsigned command, unsigned context);
// A page the program made, in the same viewer; its links reach the help
// pages. 'name' is what HelpViewerPage() then says.
bool ShowHelpText(plat::WindowHandle owner, const std::string& html, const std::string& name);

// For tests: whether the viewer is open, and the file name of its page.
bool HelpViewerOpen();
std::string HelpViewerPage();
