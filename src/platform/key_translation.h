// Qt key events into the old keyboard messages: WM_KEYDOWN / WM_SYSKEYDOWN
// with virtual-key codes and scan codes in lParam, then WM_CHAR /
// WM_SYSCHAR with the character. Inside the platform layer only.
#pragma once

#include "platform/win_types.h"

#include <vector>

class QKeyEvent;

namespace plat {

struct KeyMessage {
    unsigned message;
    WParam wParam;
    LParam lParam;
};

// The messages one key press (or release) becomes, in order.
std::vector<KeyMessage> TranslateKeyEvent(const QKeyEvent& event, bool press);

} // namespace plat
