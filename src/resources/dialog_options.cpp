/*
 * Supplies the layout of the options dialog as constant data, built on the first call and shared
 * by later ones. Labels have no number, while each control that holds a setting has an IDC_ number
 * through which code reaches it. Several of those numbers also occur in DLG_HOST, so a number
 * identifies a control only together with its dialog.
 */
#include "resources/dialog_templates.h"

const plat::DialogTemplate& DLG_OPTIONS() {
    using plat::ControlKind;
    using plat::DialogControl;
    // Given to the labels, which no code needs to address. A label is tied to its control only by
    // position, so move the two together.
    constexpr int none = plat::NoControlId;
    // Settings run down the left side, with their controls at x 62, or at x 82 from y 130 on,
    // where "Yale Null Processing:" needs more width. The terminal type and code page stand on the
    // right from x 152. IDC_HOST_NAME is a plain edit field here but a combo box in DLG_HOST, so
    // code shared by both dialogs must allow for either kind. The bottom buttons end at y 176 + 14
    // = 190 of 191, so another row needs a taller dialog.
    static const plat::DialogTemplate dialog = {
        "DLG_OPTIONS",
        "MRX3270 Options Setup",
        235,
        191,
        0,
        0,
        0,
        {
            DialogControl{ControlKind::Static, none, "Default Host:", 6, 10},
            DialogControl{ControlKind::Edit, IDC_HOST_NAME, "", 62, 6, 90, 12},
            DialogControl{ControlKind::Static, none, "Default Port:", 6, 25},
            DialogControl{ControlKind::Edit, IDC_PORT, "", 62, 25, 30, 12},
            DialogControl{ControlKind::Static, none, "Terminal Type:", 152, 25},
            DialogControl{ControlKind::Edit, IDC_TERM_TYPE, "", 152, 40, 76, 12},
            DialogControl{ControlKind::ListBox, IDC_TERM_TYPE_LIST, "", 152, 58, 76, 64},
            DialogControl{ControlKind::Static, none, "Auto Connect:", 6, 40},
            DialogControl{ControlKind::CheckBox, IDC_AUTO_CONNECT, "Yes / No", 62, 40, 56, 8},
            DialogControl{ControlKind::Static, none, "Button Bars:", 6, 55},
            DialogControl{ControlKind::Static, none, "    Line 1:", 6, 63},
            DialogControl{ControlKind::CheckBox, IDC_BUTTON_LINE_1, "Yes / No", 62, 63, 56, 8},
            DialogControl{ControlKind::Static, none, "    Line 2:", 6, 71},
            DialogControl{ControlKind::CheckBox, IDC_BUTTON_LINE_2, "Yes / No", 62, 71, 56, 8},
            DialogControl{ControlKind::Static, none, "Exit on Close:", 6, 85},
            DialogControl{ControlKind::CheckBox, IDC_EXIT_ON_CLOSE, "Yes / No", 62, 85, 56, 8},
            DialogControl{ControlKind::Static, none, "Language File:", 6, 100},
            DialogControl{ControlKind::Edit, IDC_LANGUAGE_FILE, "", 62, 100, 85, 12},
            DialogControl{ControlKind::Static, none, "Message Beep:", 6, 115},
            DialogControl{ControlKind::CheckBox, IDC_BEEP, "On / Off", 62, 115, 56, 8},
            DialogControl{ControlKind::Static, none, "Code Page:", 152, 117},
            DialogControl{ControlKind::DropDownList, IDC_CODE_PAGE, "", 190, 115, 40, 12},
            DialogControl{ControlKind::Static, none, "Yale Null Processing:", 6, 130},
            DialogControl{ControlKind::CheckBox, IDC_YALE_NULLS, "On / Off", 82, 130, 56, 8},
            DialogControl{ControlKind::Static, none, "Underline Input:", 6, 145},
            DialogControl{ControlKind::CheckBox, IDC_UNDERLINE_INPUT, "Yes / No", 82, 145, 56, 8},
            DialogControl{ControlKind::Static, none, "Auto Reconnect:", 6, 160},
            DialogControl{ControlKind::CheckBox, IDC_AUTO_RECONNECT, "Yes / No", 82, 160, 56, 8},
            DialogControl{ControlKind::DefaultPushButton, 1, "Ok", 46, 176, 40, 14},
            DialogControl{ControlKind::PushButton, 2, "Cancel", 92, 176, 40, 14},
            DialogControl{ControlKind::PushButton, IDC_HELP, "Help", 138, 176, 40, 14},
        },
    };
    return dialog;
}
