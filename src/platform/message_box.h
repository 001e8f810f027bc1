// Message boxes and the system beep.
#pragma once

#include "platform/win_types.h"

#include <functional>
#include <string>

namespace plat {

// Modal; returns IDOK, IDCANCEL, ... An empty caption gives the system's title.
int MessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
               unsigned flags);
void MessageBeep(unsigned type);

// Tests answer message boxes and count beeps without a user.
using MessageBoxResponder =
    std::function<int(const std::string& text, const std::string& caption, unsigned flags)>;
void SetMessageBoxResponder(MessageBoxResponder responder); // empty: show real boxes
int BeepCount();

} // namespace plat
