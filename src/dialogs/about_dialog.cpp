// The About command: title, notice, contact, version and the logo.
#include "dialogs/dialogs.h"

#include "dialogs/dialog_support.h"

#include "core/session.h"
#include "core/settings.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "resources/dialog_templates.h"
#include "resources/logo.h"
#include "resources/strings.h"
#include "shell/layout.h"

namespace {

using namespace plat;

constexpr int LogoX = 240, LogoY = 90;
constexpr int VersionSize = 128;

} // namespace

int WS_ABOUTMSGPROC(WindowHandle dialog, unsigned message, WParam wParam, LParam) {
    switch (message) {
    case WM_INITDIALOG:
        // The version text comes from the string table and is set before the dialog is first
        // shown.
        SetDlgItemText(dialog, IDC_VERSION, LoadString(IDS_VERSION, VersionSize));
        CentreDialog(dialog, 0);
        return 1;
    case WM_PAINT:
        DialogDrawBitmap16(dialog, LogoX, LogoY, LogoWidth, LogoHeight, LogoPixels().data(),
                           LogoPalette.data());
        return 1;
    case WM_CLOSE:
        // Closing is posted as a Cancel command, so both ways out end in the same branch with
        // result 0.
        PostDialogMessage(dialog, WM_COMMAND, MakeCommand(IDCANCEL));
        return 1;
    case WM_COMMAND:
        // Other ids end nothing but still count as handled.
        if (CommandId(wParam) == IDOK) EndDialog(dialog, 1);
        if (CommandId(wParam) == IDCANCEL) EndDialog(dialog, 0);
        return 1;
    default:
        return 0;
    }
}

int RunAboutDialog() {
    const int result = DialogBox(DLG_ABOUT(), WS_ABOUTMSGPROC);
    // A result of -1 means that the dialog could not be created; it is reported on the main
    // window, then returned as 0, just like Cancel.
    if (result == -1)
        MessageBox(MainWindow.window, "dialog creation failed", WindowCaption,
                   MB_OKCANCEL | MB_ICONQUESTION);
    return result == 1 ? 1 : 0;
}
