// Local editing of the screen's fields and the replay of type-ahead.
#pragma once

#include <cstdint>

void TypeChar(unsigned ch, int insert);
void TabForward();
void TabBackward();
void CursorHome();
void CursorFieldEnd();
void NewLine();
void EraseEof();
void EraseInput();
void DeleteChar();
void DupKey();
void FieldMarkKey();
void ReplayTypeAhead();

// Carries out a KeyAction code that names a key or a function (neither a
// character nor Escape); the Insert key toggles insertState and Space and the
// cent sign type with it. False when the code names no such action.
bool CarryOutKeyFunction(std::uint16_t code, int& insertState);
// The KeyAction code of the operation a character after Escape selects, or 0.
std::uint16_t EscapeSelectionCode(unsigned ch);

// The Insert key: toggles the given insert state and shows it on the status row.
void ToggleInsert(int& insertState);

// The keyboard driver's conversion from the Windows (ISO 8859-1) character
// set to the OEM (code page 437) set, one byte; used when the screen font is OEM.
std::uint8_t AnsiToOem(std::uint8_t ch);
