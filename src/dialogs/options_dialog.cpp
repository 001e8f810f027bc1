// The Options command: the defaults that start-up reads, edited, applied
// and written to the INI file.
#include "dialogs/dialogs.h"

#include "core/code_pages.h"
#include "core/code_tables.h"
#include "core/settings.h"
#include "core/terminal_model.h"
#include "core/terminal_type.h"
#include "dialogs/dialog_support.h"
#include "dialogs/relayout.h"
#include "dialogs/settings_writes.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "resources/command_ids.h"
#include "resources/dialog_templates.h"
#include "shell/layout.h"

namespace {

using namespace plat;

// The check boxes' marks while the dialog is open; copied back only on Ok.
struct OptionsFlags {
    int autoConnect = 0;
    int buttonLine1 = 0;
    int buttonLine2 = 0;
    int beep = 0;
    int exitOnClose = 0;
    int yaleNulls = 0;
    int underlineInput = 0;
    int autoReconnect = 0;
};
OptionsFlags Working;
// Set once Ok has applied values, even when the language file was then
// refused and the dialog cancelled: the window must follow them.
bool Applied = false;

struct CheckBoxFlag {
    int id;
    int OptionsFlags::*flag;
};
constexpr CheckBoxFlag CheckBoxes[] = {
    {IDC_AUTO_CONNECT, &OptionsFlags::autoConnect},
    {IDC_BUTTON_LINE_1, &OptionsFlags::buttonLine1},
    {IDC_BUTTON_LINE_2, &OptionsFlags::buttonLine2},
    {IDC_BEEP, &OptionsFlags::beep},
    {IDC_EXIT_ON_CLOSE, &OptionsFlags::exitOnClose},
    {IDC_YALE_NULLS, &OptionsFlags::yaleNulls},
    {IDC_UNDERLINE_INPUT, &OptionsFlags::underlineInput},
    {IDC_AUTO_RECONNECT, &OptionsFlags::autoReconnect},
};

const char* YesNo(int flag) {
    return flag ? "yes" : "no";
}
const char* OnOff(int flag) {
    return flag ? "on" : "off";
}
// On/off switches are on unless they say off.
int NotOff(const std::string& value) {
    return MatchesWord(value, "off", 3) ? 0 : 1;
}

void FillCodePageList(WindowHandle dialog) {
    const std::vector<std::string>& pages = HostCodePages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        AddComboBoxString(dialog, IDC_CODE_PAGE, pages[i]);
        if (pages[i] == Settings.codePage)
            SetComboBoxSelection(dialog, IDC_CODE_PAGE, static_cast<int>(i));
    }
}

// A page the system cannot convert is refused before anything is applied.
bool TakeCodePage(WindowHandle dialog) {
    const std::string chosen = GetDlgItemText(dialog, IDC_CODE_PAGE, 16);
    if (chosen.empty() || chosen == Settings.codePage) return true;
    std::string error;
    if (!SelectCodePage(chosen, error)) {
        MessageBox(dialog, error + ".", WindowCaption, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    Settings.codePage = chosen;
    return true;
}

void InitOptionsDialog(WindowHandle dialog) {
    Applied = false;
    SetDlgItemText(dialog, IDC_HOST_NAME, Settings.hostName);
    SetDlgItemInt(dialog, IDC_PORT, Settings.port);
    Working.autoConnect = IsYes(Settings.autoConnect) ? 1 : 0;
    Working.buttonLine1 = Settings.buttonLine1 != 0 ? 1 : 0;
    Working.buttonLine2 = Settings.buttonLine2 != 0 ? 1 : 0;
    Working.exitOnClose = IsYes(Settings.exitOnClose) ? 1 : 0;
    Working.beep = NotOff(Settings.beep);
    Working.yaleNulls = NotOff(Settings.yaleNulls);
    Working.underlineInput = IsYes(Settings.underlineInput) ? 1 : 0;
    Working.autoReconnect = IsYes(Settings.autoReconnect) ? 1 : 0;
    for (const CheckBoxFlag& box : CheckBoxes)
        CheckDlgButton(dialog, box.id, Working.*box.flag);
    SetDlgItemText(dialog, IDC_TERM_TYPE, Settings.termType);
    SetControlRedraw(dialog, IDC_TERM_TYPE_LIST, false);
    for (const char* model : TerminalTypeNames)
        AddListBoxString(dialog, IDC_TERM_TYPE_LIST, model);
    SetControlRedraw(dialog, IDC_TERM_TYPE_LIST, true);
    SetDlgItemText(dialog, IDC_LANGUAGE_FILE, Settings.languageFile);
    FillCodePageList(dialog);
    CentreDialog(dialog, 0);
}

bool FlipCheckBox(WindowHandle dialog, int id) {
    for (const CheckBoxFlag& box : CheckBoxes) {
        if (box.id != id) continue;
        Working.*box.flag = Working.*box.flag ? 0 : 1;
        CheckDlgButton(dialog, id, Working.*box.flag);
        return true;
    }
    return false;
}

// The list only proposes a model: the edit field is what Ok takes.
void TakeListSelection(WindowHandle dialog) {
    std::string entry = DlgDirSelect(dialog, IDC_TERM_TYPE_LIST, TermTypeSize + 1);
    if (entry.empty()) return; // the selection was cleared: nothing proposed
    entry.pop_back();          // the period the selection added
    SetDlgItemText(dialog, IDC_TERM_TYPE, entry);
    InvalidateDialog(dialog);
}

// An unknown type becomes IBM-3278-2; the others are kept as their model names them.
void ChooseTermType(const std::string& typed) {
    Settings.termType = typed;
    ModelOfTermType(Settings.termType);
}

// Every value but the language file is applied and written before the
// language file is checked; a refused file leaves the dialog open. The port
// is written as the number it is; start-up also reads the negative form
// that older files hold.
void ConfirmOptionsDialog(WindowHandle dialog) {
    if (!TakeCodePage(dialog)) return;
    Applied = true;
    SettingsWrites writes;
    // An INI file that never named a page keeps not naming the default.
    if (Settings.codePage != DefaultCodePage ||
        !GetPrivateProfileString(ProgramName, "CODEPAGE", "", 16, Settings.iniPath).empty())
        writes.Program("CODEPAGE", Settings.codePage);
    Settings.hostName = GetDlgItemText(dialog, IDC_HOST_NAME, HostNameSize);
    writes.Program("HOSTNAME", Settings.hostName);
    // The LU goes with the host it was asked of.
    if (!Settings.luName.empty() ||
        !plat::GetPrivateProfileString(ProgramName, "LUNAME", "", 16, Settings.iniPath).empty())
        writes.Program("LUNAME", Settings.luName);
    Settings.port = static_cast<std::uint16_t>(GetDlgItemInt(dialog, IDC_PORT, nullptr, false));
    writes.Program("PORT", std::to_string(Settings.port));
    Settings.autoConnect = YesNo(Working.autoConnect);
    writes.Program("AUTOCONNECT", Settings.autoConnect);
    Settings.buttonLine1 = Working.buttonLine1;
    Settings.buttonLine2 = Working.buttonLine2;
    writes.Program("BUTTON LINE 1", std::to_string(Settings.buttonLine1));
    writes.Program("BUTTON LINE 2", std::to_string(Settings.buttonLine2));
    Settings.beep = OnOff(Working.beep);
    writes.Program("BEEP", Settings.beep);
    Settings.exitOnClose = YesNo(Working.exitOnClose);
    writes.Program("EXITONCLOSE", Settings.exitOnClose);
    Settings.yaleNulls = OnOff(Working.yaleNulls);
    writes.Program("YALENULLS", Settings.yaleNulls);
    Settings.underlineInput = YesNo(Working.underlineInput);
    writes.Program("UNDERLINEINPUT", Settings.underlineInput);
    Settings.autoReconnect = YesNo(Working.autoReconnect);
    writes.Program("AUTORECONNECT", Settings.autoReconnect);
    ChooseTermType(GetDlgItemText(dialog, IDC_TERM_TYPE, TermTypeSize));
    FollowTerminalType();
    writes.Program("termtype", Settings.termType);
    const std::string candidate = GetDlgItemText(dialog, IDC_LANGUAGE_FILE, LanguageFileSize);
    if (!SelectLanguage(candidate)) {
        RefuseLanguageFile(dialog);
        writes.ReportFailure(dialog);
        return;
    }
    writes.Program("LANGUAGEFILE", Settings.languageFile);
    writes.ReportFailure(dialog);
    EndDialog(dialog, 1);
}

void OptionsCommand(WindowHandle dialog, WParam wParam) {
    const int id = CommandId(wParam);
    if (FlipCheckBox(dialog, id)) return;
    if (AnswerStandardButton(dialog, id, ConfirmOptionsDialog, HelpOptionsDialog)) return;
    switch (id) {
    case IDC_TERM_TYPE_LIST:
        if (CommandNotification(wParam) == LBN_SELCHANGE) TakeListSelection(dialog);
        break;
    default:
        break;
    }
}

} // namespace

int WS_OPTIONSMSGPROC(WindowHandle dialog, unsigned message, WParam wParam, LParam) {
    switch (message) {
    case WM_INITDIALOG:
        InitOptionsDialog(dialog);
        return 1;
    case WM_CLOSE:
        PostDialogMessage(dialog, WM_COMMAND, MakeCommand(IDCANCEL));
        return 1;
    case WM_COMMAND:
        OptionsCommand(dialog, wParam);
        return 1;
    default:
        return 0;
    }
}

int RunOptionsDialog() {
    const int result = DialogBox(DLG_OPTIONS(), WS_OPTIONSMSGPROC);
    if (result == 1 || Applied) RelayoutMainWindow();
    Applied = false;
    return result == 1 ? 1 : 0;
}
