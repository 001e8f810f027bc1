// Host text in line mode: printable characters gathered in the line buffer
// (the screen's character plane) at the column MessageLog.LinePendingLength,
// and the control characters that end, indent or rewind the line.
#pragma once

#include <cstdint>

// Handles one data byte; next is the byte that follows it in the block, or
// NoNextByte at the block's end. Returns the bytes used: 2 for a CR LF or
// LF CR pair, else 1.
inline constexpr int NoNextByte = -1;
int LineModeByte(std::uint8_t byte, int next);
// The bytes from p that LineModeByte takes alone, one by one as it would:
// printable characters, BS and the control characters stored as blanks, up
// to a line end, BEL, a tab, an IAC or end. Returns how many.
int LineModeText(const std::uint8_t* p, const std::uint8_t* end);
// At the start of a block (first is NoNextByte for a 3270 block): settles a
// CR or LF that ended the previous block. Returns 1 when it used the first
// byte as the other half of the pair, else 0.
int ResumeLineEnd(int first);

void ResetLineText();
