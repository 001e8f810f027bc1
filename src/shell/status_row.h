// What the window adds to the status row the protocol keeps: the cursor's
// row and column, "Disconnected" on a screen kept after its session, and a
// short notice of a line logged during a 3270 session, shown until the next
// key. They are laid over the model's status line when it is drawn.
#pragma once

#include <cstdint>
#include <string>

// Columns 0 to 15 hold the session's security and LU, 17 to 23 the reason
// for a refused key, 50 to 55 the keyboard's state.
inline constexpr int CursorPositionColumn = 31;
inline constexpr int NoticeColumn = 17; // after a reason, if one is shown
inline constexpr int NoticeEnd = 39;    // the Caps Lock indicator
inline constexpr const char* DisconnectedText = "Disconnected";

// The status line as it is drawn: the model's with the window's parts.
void ComposeStatusRow(std::uint8_t* to, int length);
// Draws the status row again when the cursor's position on it is stale.
void RefreshCursorPosition();
void ShowLogNotice(const std::string& line);
// The next key takes the notice away.
void ClearLogNotice();
bool LogNoticeShown();
void ResetStatusRow();
