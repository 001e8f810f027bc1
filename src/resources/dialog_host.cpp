/*
 * Supplies the layout of the dialog that asks for host, port, LU name, security and language file.
 * It is built on the first call and returned by reference afterwards.
 */
#include "resources/dialog_templates.h"

const plat::DialogTemplate& DLG_HOST() {
    using plat::ControlKind;
    using plat::DialogControl;
    constexpr int none = plat::NoControlId;
    // The last two numbers before the list, pixel room in the about and colours templates, are 0
    // here. Buttons 1 and 2 carry the values Windows gives IDOK and IDCANCEL. The security list
    // ends at y 46 + 28 = 74, just above the language file row at 78, so a taller list needs the
    // rows below it moved.
    static const plat::DialogTemplate dialog = {
        "DLG_HOST",
        "HOST",
        180,
        117,
        0,
        0,
        0,
        {
            DialogControl{ControlKind::Static, none, "Host:", 6, 6, 36, 8},
            DialogControl{ControlKind::ComboBox, IDC_HOST_NAME, "", 62, 6, 110, 12},
            DialogControl{ControlKind::Static, none, "Port:", 6, 26, 36, 8},
            DialogControl{ControlKind::Edit, IDC_PORT, "", 62, 26, 30, 12},
            DialogControl{ControlKind::Static, none, "LU name:", 100, 26, 34, 8},
            DialogControl{ControlKind::Edit, IDC_LU_NAME, "", 136, 26, 38, 12},
            DialogControl{ControlKind::Static, none, "Security:", 6, 46, 36, 8},
            DialogControl{ControlKind::ListBox, IDC_SECURITY, "", 62, 46, 70, 28},
            DialogControl{ControlKind::Static, none, "Language File:", 6, 78, 56, 8},
            DialogControl{ControlKind::Edit, IDC_LANGUAGE_FILE, "", 62, 78, 110, 12},
            DialogControl{ControlKind::DefaultPushButton, 1, "Ok", 36, 98, 40, 14},
            DialogControl{ControlKind::PushButton, 2, "Cancel", 82, 98, 40, 14},
            DialogControl{ControlKind::PushButton, IDC_HELP, "Help", 128, 98, 40, 14},
        },
    };
    return dialog;
}
