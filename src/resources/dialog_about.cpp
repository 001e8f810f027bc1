/*
 * Supplies the layout of the about box as constant data. The template is built on the first call
 * and kept in a function-local static, so later calls return a reference to the same object and
 * callers neither copy nor free it.
 */
#include "resources/dialog_templates.h"

// The logo is painted at (240, 90), 100 x 120 pixels: the dialog keeps room
// for it whatever its font measures.
const plat::DialogTemplate& DLG_ABOUT() {
    using plat::ControlKind;
    using plat::DialogControl;
    // Marks texts that have no number of their own. The version line has IDC_VERSION instead,
    // which lets code address that one control.
    constexpr int none = plat::NoControlId;
    // The 350 and 220 are the pixel room for the logo: it ends at x 240 + 100 = 340 and y 90 + 120
    // = 210, which leaves 10 pixels on both sides. Moving or enlarging the logo means working
    // these out again.
    static const plat::DialogTemplate dialog = {
        "DLG_ABOUT",
        "MRX3270 TN3270 Terminal Emulator",
        170,
        136,
        0,
        350,
        220,
        {
            DialogControl{ControlKind::CentredStatic, none, "MRX3270 TN3270 Terminal Emulator", 0,
                          4, 144, 10},
            DialogControl{ControlKind::Static, none, "Copyright (C) the MRX3270 developers.", 6,
                          24},
            DialogControl{ControlKind::Static, none, "Free to use, copy and change;", 6, 32},
            DialogControl{ControlKind::Static, none, "it comes with no warranty.", 6, 40},
            DialogControl{ControlKind::Static, none, "Written by:", 6, 56},
            DialogControl{ControlKind::Static, none, "The MRX3270 developers", 12, 64},
            DialogControl{ControlKind::Static, none, "of the mrx3270 project", 12, 72},
            DialogControl{ControlKind::Static, none, "Problem reports:", 6, 86},
            DialogControl{ControlKind::Static, none, "the project's issue tracker,", 12, 96},
            DialogControl{ControlKind::Static, none, "with the version below", 12, 104},
            DialogControl{ControlKind::CentredStatic, IDC_VERSION, "Version", 2, 120, 102, 10},
            DialogControl{ControlKind::DefaultPushButton, 1, "OK", 111, 120, 32, 14},
        },
    };
    return dialog;
}
