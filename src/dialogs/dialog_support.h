// Small steps that several dialogs share.
#pragma once

#include "platform/win_types.h"

#include <string>

// Field sizes of the dialogs' texts, terminating NUL included.
inline constexpr int HostNameSize = 64;
inline constexpr int LanguageFileSize = 128;
// Room to read an LU name field; longer than a name, so that a long one is refused, not cut.
inline constexpr int LuNameSize = 64;
inline constexpr int TermTypeSize = 13;

// Ok confirms, Cancel ends with 0, Help opens the dialog's help page: the
// buttons every settings dialog has. False for any other control.
bool AnswerStandardButton(plat::WindowHandle dialog, int id, void (*confirm)(plat::WindowHandle),
                          unsigned helpContext);
// Opens the help file at a context; the dialog stays open.
void ShowDialogHelp(plat::WindowHandle dialog, unsigned context);
// String 7 in a message box owned by the dialog.
void RefuseLanguageFile(plat::WindowHandle dialog);
// The id of a WM_COMMAND and its notification.
inline int CommandId(plat::WParam wParam) {
    return static_cast<int>(wParam & 0xFFFFu);
}
inline unsigned CommandNotification(plat::WParam wParam) {
    return static_cast<unsigned>((wParam >> 16) & 0xFFFFu);
}
