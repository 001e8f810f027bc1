// Shared between the dialog manager's files.
#pragma once

#include "platform/win_types.h"

#include <vector>

class QComboBox;
class QString;

namespace plat {

class DialogWindow;

// An editable combo box takes the text; a drop-down list selects the entry
// that has it, when one has.
void SetComboText(QComboBox& combo, const QString& text);

std::vector<DialogWindow*>& OpenDialogs(); // innermost last
bool DialogShownHookSet();
void RunDialogShownHook(WindowHandle dialog);

} // namespace plat
