// Modal dialogs run from templates: a dialog procedure receives
// WM_INITDIALOG, WM_COMMAND (control id in the low word, notification in the
// high word), WM_CLOSE, WM_LBUTTONDOWN and WM_PAINT, and ends the dialog with
// a result. Returns nonzero from the procedure mean "handled".
#pragma once

#include "platform/dialog_template.h"
#include "platform/drawing.h"
#include "platform/win_types.h"

#include <cstdint>
#include <functional>
#include <string>

namespace plat {

using DialogProc = int (*)(WindowHandle dialog, unsigned message, WParam wParam, LParam lParam);

// Notifications in the high word of WM_COMMAND's wParam.
enum ControlNotification : unsigned { BN_CLICKED = 0, LBN_SELCHANGE = 1, CBN_SELCHANGE = 1 };

// Shows the dialog modally over the main window and returns the result given
// to EndDialog, or -1 when the dialog could not be created.
int DialogBox(const DialogTemplate& dialog, DialogProc proc);
void EndDialog(WindowHandle dialog, int result);
bool IsDialogOpen(WindowHandle dialog);

// Calls the procedure now / from the event loop.
int SendDialogMessage(WindowHandle dialog, unsigned message, WParam wParam = 0, LParam lParam = 0);
void PostDialogMessage(WindowHandle dialog, unsigned message, WParam wParam = 0, LParam lParam = 0);
inline WParam MakeCommand(int id, unsigned notification = BN_CLICKED) {
    return static_cast<WParam>((static_cast<unsigned>(id) & 0xFFFFu) | (notification << 16));
}

// Controls by identifier.
void SetDlgItemText(WindowHandle dialog, int id, const std::string& text);
// At most size - 1 characters (the size counts the terminating NUL).
std::string GetDlgItemText(WindowHandle dialog, int id, int size);
void SetDlgItemInt(WindowHandle dialog, int id, long value);
// Blanks around the number are allowed; anything else, or a value outside
// 0..65535 (unsigned) or -32768..32767 (signed), gives 0 and not translated.
unsigned GetDlgItemInt(WindowHandle dialog, int id, bool* translated, bool isSigned);
void CheckDlgButton(WindowHandle dialog, int id, int check);
int IsDlgButtonChecked(WindowHandle dialog, int id);

void AddListBoxString(WindowHandle dialog, int id, const std::string& text);
int ListBoxCount(WindowHandle dialog, int id);
void SetListBoxSelection(WindowHandle dialog, int id, int index); // no notification
int GetListBoxSelection(WindowHandle dialog, int id);             // -1 when none
// The selected entry, with a period added when it has none.
std::string DlgDirSelect(WindowHandle dialog, int id, int size);
void SetControlRedraw(WindowHandle dialog, int id, bool redraw);

// Combo boxes and drop-down lists. CBN_SELCHANGE comes only from the user's
// own choice of an entry. The text of a combo box is its edit's.
void AddComboBoxString(WindowHandle dialog, int id, const std::string& text);
void SetComboBoxSelection(WindowHandle dialog, int id, int index); // no notification
int GetComboBoxSelection(WindowHandle dialog, int id);             // -1 when none

void InvalidateDialog(WindowHandle dialog);

// Painting, only while the procedure handles WM_PAINT.
void DialogRectangle(WindowHandle dialog, const Rect& area, Colour fill); // 1-pixel black outline
void DialogTextOut(WindowHandle dialog, FontHandle font, int x, int y, const std::string& text,
                   Colour text_colour, Colour background);
void DialogDrawBitmap16(WindowHandle dialog, int x, int y, int width, int height,
                        const std::uint8_t* pixels, const Colour* palette);

// For tests: runs after any dialog has been shown, from the event loop, so
// that the test can inspect, click and end it. Empty: no hook.
using DialogShownHook = std::function<void(WindowHandle dialog)>;
void SetDialogShownHook(DialogShownHook hook);
// The colour of one pixel of the dialog's client area as shown.
Colour GetDialogPixel(WindowHandle dialog, int x, int y);
// The innermost open dialog, NoWindow when none.
WindowHandle ActiveDialog();

} // namespace plat
