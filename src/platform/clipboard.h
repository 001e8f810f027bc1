// The system clipboard as text of ISO 8859-1 bytes with CR LF line ends,
// the form the program collects screens in. Opened and closed around each use.
#pragma once

#include "platform/win_types.h"

#include <string>

namespace plat {

// False when the clipboard is not available (or a test made it refuse).
bool OpenClipboard(WindowHandle owner);
void CloseClipboard();
void EmptyClipboard();
// Replaces the contents with the text. The system clipboard holds it with the
// platform's own line ends (LF); the program's CR LF is turned into LF.
void SetClipboardText(const std::string& bytes);
// False when the clipboard holds no text; the text is then empty. Characters
// without an ISO 8859-1 byte become "?", lone LF line ends become CR LF and
// the text ends at its first NUL.
bool GetClipboardText(std::string& bytes);

// The X11 primary selection: what the mouse marked last, pasted with the
// middle button. Where the system has none it is kept inside the program.
void SetPrimarySelectionText(const std::string& bytes);
bool GetPrimarySelectionText(std::string& bytes);

// Tests make OpenClipboard fail.
void SetClipboardOpenRefused(bool refused);

} // namespace plat
