// The Connect command's dialog: host, port, LU name, security and language file for this run.
#include "dialogs/dialogs.h"

#include "core/code_tables.h"
#include "core/remembered_hosts.h"
#include "core/settings.h"
#include "dialogs/dialog_support.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "resources/command_ids.h"
#include "resources/dialog_templates.h"
#include "shell/layout.h"

#include <cctype>
#include <iterator>

namespace {

using namespace plat;

// The security choices in the order the list shows them.
constexpr struct {
    Security security;
    const char* label;
} SecurityChoices[] = {
    {Security::None, "None"},
    {Security::Tls, "TLS"},
    {Security::StartTls, "STARTTLS"},
};

// The security shown, to know what the port field's default was.
Security shownSecurity = Security::None;

// A port that is the default of the security left behind becomes the
// default of the one chosen (23 and 992); a port typed by hand stays.
void FollowSecurityWithPort(WindowHandle dialog) {
    const int choice = GetListBoxSelection(dialog, IDC_SECURITY);
    if (choice < 0 || choice >= static_cast<int>(std::size(SecurityChoices))) return;
    const Security chosen = SecurityChoices[choice].security;
    const unsigned port = GetDlgItemInt(dialog, IDC_PORT, nullptr, false);
    if (port == DefaultPort(shownSecurity)) SetDlgItemInt(dialog, IDC_PORT, DefaultPort(chosen));
    shownSecurity = chosen;
}

// The remembered sessions while the dialog is open, in the list's order.
std::vector<RememberedHost> Remembered;

void InitHostDialog(WindowHandle dialog) {
    shownSecurity = Settings.security;
    Remembered = ReadRememberedHosts(Settings.iniPath);
    for (const RememberedHost& entry : Remembered)
        AddComboBoxString(dialog, IDC_HOST_NAME, RememberedHostLabel(entry));
    SetDlgItemText(dialog, IDC_HOST_NAME, Settings.hostName);
    SetDlgItemInt(dialog, IDC_PORT, Settings.port);
    SetDlgItemText(dialog, IDC_LU_NAME, Settings.luName);
    int index = 0;
    for (const auto& choice : SecurityChoices) {
        AddListBoxString(dialog, IDC_SECURITY, choice.label);
        if (choice.security == Settings.security) SetListBoxSelection(dialog, IDC_SECURITY, index);
        ++index;
    }
    SetDlgItemText(dialog, IDC_LANGUAGE_FILE, Settings.languageFile);
    CentreDialog(dialog, 0);
}

// Host and port are taken first and stay taken when the language file is
// refused; the dialog then stays open.
void ConfirmHostDialog(WindowHandle dialog) {
    std::string lu = GetDlgItemText(dialog, IDC_LU_NAME, LuNameSize);
    for (char& c : lu)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!lu.empty() && !IsValidLuName(lu)) {
        MessageBox(dialog, "An LU name has 1 to 8 letters or digits.", WindowCaption,
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    Settings.luName = lu;
    const int choice = GetListBoxSelection(dialog, IDC_SECURITY);
    if (choice >= 0 && choice < static_cast<int>(std::size(SecurityChoices)))
        Settings.security = SecurityChoices[choice].security;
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
    SetDlgItemText(dialog, IDC_LU_NAME, entry.luName);
    Security security = Security::None;
    ParseSecurity(entry.security, security);
    for (std::size_t i = 0; i < std::size(SecurityChoices); ++i)
        if (SecurityChoices[i].security == security)
            SetListBoxSelection(dialog, IDC_SECURITY, static_cast<int>(i));
    shownSecurity = security;
}

void HostCommand(WindowHandle dialog, WParam wParam) {
    if (CommandId(wParam) == IDC_SECURITY && CommandNotification(wParam) == LBN_SELCHANGE) {
        FollowSecurityWithPort(dialog);
        return;
    }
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
