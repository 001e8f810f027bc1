// A modal question for a secret (the passphrase of a key), echoed as dots.
#pragma once

#include "platform/win_types.h"

#include <functional>
#include <string>

namespace plat {

// False when the user cancelled.
bool AskPassphrase(WindowHandle owner, const std::string& caption, const std::string& prompt,
                   std::string& answer);

// Tests answer the question without a user; empty: the real dialog.
using PassphraseResponder = std::function<bool(const std::string& prompt, std::string& answer)>;
void SetPassphraseResponder(PassphraseResponder responder);

} // namespace plat
