/*
 * Holds the answers that several dialogs share: the Ok, Cancel and Help buttons, the help page and
 * the refusal of a language file.
 */
#include "dialogs/dialog_support.h"

#include "core/settings.h"
#include "platform/dialog.h"
#include "platform/help.h"
#include "platform/message_box.h"
#include "resources/dialog_templates.h"
#include "resources/strings.h"

bool AnswerStandardButton(plat::WindowHandle dialog, int id, void (*confirm)(plat::WindowHandle),
                          unsigned helpContext) {
    switch (id) {
    case plat::IDOK:
        // Ending the dialog is left to confirm, which can thus refuse the input and keep the
        // dialog open.
        confirm(dialog);
        return true;
    case plat::IDCANCEL:
        plat::EndDialog(dialog, 0);
        return true;
    case IDC_HELP:
        ShowDialogHelp(dialog, helpContext);
        return true;
    default:
        return false;
    }
}

void ShowDialogHelp(plat::WindowHandle dialog, unsigned context) {
    WinHelp(dialog, LoadString(IDS_HELP_FILE), HELP_CONTEXT, context);
}

void RefuseLanguageFile(plat::WindowHandle dialog) {
    plat::MessageBox(dialog, LoadString(IDS_LANGUAGE_NOT_FOUND), WindowCaption,
                     plat::MB_ICONEXCLAMATION);
}
