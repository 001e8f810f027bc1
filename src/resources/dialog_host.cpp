#include "resources/dialog_templates.h"

const plat::DialogTemplate& DLG_HOST() {
    using plat::ControlKind;
    using plat::DialogControl;
    constexpr int none = plat::NoControlId;
    static const plat::DialogTemplate dialog = {
        "DLG_HOST",
        "HOST",
        180,
        85,
        0,
        0,
        0,
        {
            DialogControl{ControlKind::Static, none, "Host:", 6, 6, 36, 8},
            DialogControl{ControlKind::ComboBox, IDC_HOST_NAME, "", 62, 6, 110, 12},
            DialogControl{ControlKind::Static, none, "Port:", 6, 26, 36, 8},
            DialogControl{ControlKind::Edit, IDC_PORT, "", 62, 26, 30, 12},
            DialogControl{ControlKind::Static, none, "Language File:", 6, 46, 56, 49},
            DialogControl{ControlKind::Edit, IDC_LANGUAGE_FILE, "", 62, 46, 110, 12},
            DialogControl{ControlKind::DefaultPushButton, 1, "Ok", 36, 66, 40, 14},
            DialogControl{ControlKind::PushButton, 2, "Cancel", 82, 66, 40, 14},
            DialogControl{ControlKind::PushButton, IDC_HELP, "Help", 128, 66, 40, 14},
        },
    };
    return dialog;
}
