// Shared between the dialog manager's files.
#pragma once

#include "platform/win_types.h"

#include <vector>

namespace plat {

class DialogWindow;

std::vector<DialogWindow*>& OpenDialogs(); // innermost last
bool DialogShownHookSet();
void RunDialogShownHook(WindowHandle dialog);

} // namespace plat
