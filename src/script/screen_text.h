// The screen as a person reads it, for Ascii, ReadField and PrintText: one
// ISO 8859-1 text of exactly as many characters as the screen has columns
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
// ISO 8859-1 to UTF-8.
std::string Utf8FromLatin1(const std::string& text);
// UTF-8 to ISO 8859-1; false when the text is not UTF-8 or holds a
// character beyond ISO 8859-1.
bool Latin1FromUtf8(const std::string& text, std::string& latin1);
