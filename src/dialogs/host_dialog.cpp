// The Connect command's dialog: host, port and language file for this run.
#include "dialogs/dialogs.h"

#include "core/code_tables.h"
#include "core/remembered_hosts.h"
#include "core/settings.h"
#include "dialogs/dialog_support.h"
#include "platform/dialog.h"
#include "resources/command_ids.h"
#include "resources/dialog_templates.h"
#include "shell/layout.h"

namespace {

using namespace plat;

// The remembered sessions while the dialog is open, in the list's order.
std::vector<RememberedHost> Remembered;

void InitHostDialog(WindowHandle dialog) {
    Remembered = ReadRememberedHosts(Settings.iniPath);
    for (const RememberedHost& entry : Remembered)
        AddComboBoxString(dialog, IDC_HOST_NAME, RememberedHostLabel(entry));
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

// Choosing a remembered session fills every field of it.
void TakeRememberedHost(WindowHandle dialog) {
    const int index = GetComboBoxSelection(dialog, IDC_HOST_NAME);
    if (index < 0 || static_cast<std::size_t>(index) >= Remembered.size()) return;
    const RememberedHost& entry = Remembered[static_cast<std::size_t>(index)];
    SetDlgItemText(dialog, IDC_HOST_NAME, entry.host);
    SetDlgItemInt(dialog, IDC_PORT, entry.port);
}

void HostCommand(WindowHandle dialog, WParam wParam) {
    if (CommandId(wParam) == IDC_HOST_NAME) {
        if (CommandNotification(wParam) == CBN_SELCHANGE) TakeRememberedHost(dialog);
        return;
    }
    AnswerStandardButton(dialog, CommandId(wParam), ConfirmHostDialog, HelpHostDialog);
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
        HostCommand(dialog, wParam);
        return 1;
    default:
        return 0;
    }
}

int RunHostDialog() {
    return DialogBox(DLG_HOST(), WS_HOSTMSGPROC) == 1 ? 1 : 0;
}
