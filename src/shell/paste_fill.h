// Pasted text fills the form: a tab or a line end moves to the next input
// field, protected cells are skipped, text that does not fit a field goes
// on in the next one, and what does not fit the screen is dropped with one
// beep, the reason "X MORE" and a line in the log.
#pragma once

#include <string>

// Types text (CR LF line ends) from the cursor; 'limited' counts characters
// already cut off before the call as dropped.
void PasteText(const std::string& text, std::size_t alreadyDropped = 0);
