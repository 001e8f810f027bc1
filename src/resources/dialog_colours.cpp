/*
 * Supplies the layout of the colour selection dialog as constant data, built on the first call and
 * shared by later ones. The controls are only headings, hints and buttons. The colour boxes and
 * the sample text are painted separately in pixels, so the positions here and the painting code
 * have to agree.
 */
#include "resources/dialog_templates.h"

// The colour boxes and the sample are painted in pixels up to x 480 and
// y 322; the dialog keeps room for them whatever its font measures.
const plat::DialogTemplate& DLG_COLOURS() {
    using plat::ControlKind;
    using plat::DialogControl;
    constexpr int none = plat::NoControlId;
    // The pixel room of 500 by 345 exceeds the painted area, which ends at x 480 and y 322, by 20
    // and 23. The headings form two pairs of columns: Normal and Bright at x 85 and 140 for
    // unprotected fields, and at 195 and 250 for protected ones. No control starts between y 102
    // and the buttons at y 175.
    static const plat::DialogTemplate dialog = {
        "DLG_COLOURS",
        "MRX3270 Colour Defintion",
        293,
        200,
        8,
        500,
        345,
        {
            DialogControl{ControlKind::Static, none, "Unprotected Fields", 90, 10},
            DialogControl{ControlKind::Static, none, "Protected Fields", 205, 10},
            DialogControl{ControlKind::Static, none, "Intensity", 110, 25},
            DialogControl{ControlKind::Static, none, "Intensity", 220, 25},
            DialogControl{ControlKind::Static, none, "Background", 8, 35},
            DialogControl{ControlKind::Static, none, "Normal", 85, 35},
            DialogControl{ControlKind::Static, none, "Bright", 140, 35},
            DialogControl{ControlKind::Static, none, "Normal", 195, 35},
            DialogControl{ControlKind::Static, none, "Bright", 250, 35},
            DialogControl{ControlKind::Static, none,
                          "To Change a colour, click the left mouse button in the appropriate box.",
                          30, 85},
            DialogControl{ControlKind::Static, none,
                          "The following is a sample of the current colour selections:", 35, 102},
            DialogControl{ControlKind::DefaultPushButton, 1, "OK", 50, 175, 50, 20},
            DialogControl{ControlKind::PushButton, 2, "Cancel", 120, 175, 50, 20},
            DialogControl{ControlKind::PushButton, IDC_HELP, "Help", 190, 175, 50, 20},
        },
    };
    return dialog;
}
