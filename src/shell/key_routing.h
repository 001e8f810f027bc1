// Keystrokes and button clicks to 3270 operations, queued while locked.
#pragma once

#include "platform/win_types.h"
#include "tn3270/type_ahead.h"

#include <cstdint>

struct KeyRoutingState {
    int EscapePrefix = 0; // Esc typed: the next character selects an operation
    // Ctrl+R reset the keyboard on its key-down; its character (18) must not
    // reset a second time, which would replay keys past a replayed attention.
    int ResetCharPending = 0;
    // A window shortcut took the key: its character must not type too.
    int ShortcutCharPending = 0;
};
extern KeyRoutingState KeyRouting;

// Returns true when the key was handled; false asks for default processing.
bool RouteKey(unsigned message, plat::WParam wParam, plat::LParam lParam);
// Returns true when the identifier had an entry.
bool RouteButton(int identifier);
void ResetKeyRouting();
