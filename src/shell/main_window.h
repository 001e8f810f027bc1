// The main window's message handler.
#pragma once

#include "core/session.h"
#include "platform/win_types.h"

long WNDPROC(plat::WindowHandle window, unsigned message, plat::WParam wParam, plat::LParam lParam);
