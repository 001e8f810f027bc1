// The screen as a person reads it, for Ascii, ReadField and PrintText: one
// text of screen bytes (ISO 8859-1 unless the host code page puts other
// characters on some) of exactly as many bytes as the screen has columns
// per row. Attribute positions, nulls, control characters and the contents
// of non-display fields are blanks; Dup shows as '*' and Field Mark as ';'.
// In line mode the rows are the last lines of the session's log.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> ScreenTextRows();
// The field at the cursor: from after its attribute up to the next one (the
// field after the attribute when the cursor is on one); the whole screen
// when it is not formatted.
std::string FieldTextAtCursor();
// Screen bytes to UTF-8, each as the character it stands for.
std::string Utf8FromScreenText(const std::string& text);
// UTF-8 to screen bytes; false when the text is not UTF-8 or holds a
// character that no screen byte stands for.
bool ScreenTextFromUtf8(const std::string& text, std::string& bytes);
