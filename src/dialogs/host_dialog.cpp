// The Connect command's dialog: host, port and language file for this run.
#include "dialogs/dialogs.h"

#include "core/code_tables.h"
#include "core/settings.h"
#include "dialogs/dialog_support.h"
#include "platform/dialog.h"
#include "resources/command_ids.h"
#include "resources/dialog_templates.h"
#include "shell/layout.h"

namespace {

using namespace plat;

void InitHostDialog(WindowHandle dialog) {
    SetDlgItemText(dialog, IDC_HOST_NAME, Settings.hostName);
    SetDlgItemInt(dialog, IDC_PORT, Settings.port);
    SetDlgItemText(dialog, IDC_LANGUAGE_FILE, Settings.languageFile);
    CentreDialog(dialog, 0);
}

// Host and port are taken first and stay taken when the language file is
// refused; the dialog then stays open.
void ConfirmHostDialog(WindowHandle dialog) {
    Settings.hostName = GetDlgItemText(dialog, IDC_HOST_NAME, HostNameSize);
    Settings.port = static_cast<std::uint16_t>(GetDlgItemInt(dialog, IDC_PORT, nullptr, false));
    const std::string candidate = GetDlgItemText(dialog, IDC_LANGUAGE_FILE, LanguageFileSize);
    if (SelectLanguage(candidate))
        EndDialog(dialog, 1);
    else
        RefuseLanguageFile(dialog);
}

} // namespace

int WS_HOSTMSGPROC(WindowHandle dialog, unsigned message, WParam wParam, LParam) {
    switch (message) {
    case WM_INITDIALOG:
        InitHostDialog(dialog);
        return 1;
    case WM_CLOSE:
        PostDialogMessage(dialog, WM_COMMAND, MakeCommand(IDCANCEL));
        return 1;
    case WM_COMMAND:
        AnswerStandardButton(dialog, CommandId(wParam), ConfirmHostDialog, HelpHostDialog);
        return 1;
    default:
        return 0;
    }
}

int RunHostDialog() {
    return DialogBox(DLG_HOST(), WS_HOSTMSGPROC) == 1 ? 1 : 0;
}
