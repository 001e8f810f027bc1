// The main window's message handler.
#pragma once

#include "core/session.h"
#include "platform/win_types.h"

long WNDPROC(plat::WindowHandle window, unsigned message, plat::WParam wParam, plat::LParam lParam);

// The host ended the session (error: the socket error, 0 for an orderly
// close): its last words and the reason logged, the connection closed, a
// print job in progress finished. The window and the headless script mode
// both end a session this way.
void EndSessionClosedByHost(int error);
