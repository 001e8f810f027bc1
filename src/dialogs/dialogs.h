// The program's dialogs; each returns nonzero when confirmed.
#pragma once

#include "platform/win_types.h"

int RunHostDialog();
int RunOptionsDialog();
int RunColoursDialog();
int RunFontDialog();
int RunAboutDialog();

// The dialog procedures, for the dialog manager and for tests.
int WS_HOSTMSGPROC(plat::WindowHandle dialog, unsigned message, plat::WParam wParam,
                   plat::LParam lParam);
int WS_OPTIONSMSGPROC(plat::WindowHandle dialog, unsigned message, plat::WParam wParam,
                      plat::LParam lParam);
int WS_COLOURSMSGPROC(plat::WindowHandle dialog, unsigned message, plat::WParam wParam,
                      plat::LParam lParam);
int WS_ABOUTMSGPROC(plat::WindowHandle dialog, unsigned message, plat::WParam wParam,
                    plat::LParam lParam);
