// Why a key was refused, shown on the status row instead of a bare beep
// until the next key or Reset.
#pragma once

enum class KeyRefusal { None, System, Protected, Numeric, Full, More };

// Where the reason stands on the status row: after the session's security
// (columns 0 to 2) and LU (4 to 15).
inline constexpr int RefusalColumn = 17;
inline constexpr int RefusalWidth = 7;

// The status row's text for a reason ("" for none).
const char* RefusalText(KeyRefusal reason);
// Beeps (as the BEEP setting says) and shows the reason.
void RefuseKey(KeyRefusal reason);
// The next key or Reset takes the reason away.
void ClearKeyRefusal();
KeyRefusal CurrentKeyRefusal();
void ResetKeyRefusal();
