// The dialog resources DLG_HOST, DLG_OPTIONS, DLG_COLOURS and DLG_ABOUT and
// the identifiers of their controls.
#pragma once

#include "platform/dialog_template.h"

// Numbers may repeat between dialogs but must differ within one: IDC_HOST_NAME, IDC_PORT and
// IDC_LANGUAGE_FILE occur in both DLG_HOST and DLG_OPTIONS.
enum DialogControlId : int {
    IDC_HOST_NAME = 6101,
    IDC_PORT = 6102,
    IDC_LU_NAME = 6103,
    IDC_SECURITY = 6104,
    IDC_AUTO_CONNECT = 6301,
    IDC_BUTTON_LINE_1 = 6302,
    IDC_BUTTON_LINE_2 = 6303,
    IDC_BEEP = 6304,
    IDC_TERM_TYPE = 6305,
    IDC_TERM_TYPE_LIST = 6306,
    IDC_YALE_NULLS = 6307,
    IDC_EXIT_ON_CLOSE = 6308,
    IDC_LANGUAGE_FILE = 6309,
    IDC_CODE_PAGE = 6310,
    IDC_UNDERLINE_INPUT = 6311,
    IDC_AUTO_RECONNECT = 6312,
    IDC_VERSION = 6901,
    // Shared by the host, options and colours dialogs, and equal to IDM_HELP_INDEX.
    IDC_HELP = 1090,
};

// The reference stays valid after the call, since the template is a static object.
const plat::DialogTemplate& DLG_HOST();
const plat::DialogTemplate& DLG_OPTIONS();
const plat::DialogTemplate& DLG_COLOURS();
const plat::DialogTemplate& DLG_ABOUT();
