// Building one reply record in the SendBuffer and sending it whole.
#pragma once

#include <cstdint>

// SendLength := 0 and a fresh overflow check.
void BeginRecord();
void AppendByte(std::uint8_t b);
// The same byte count times.
void AppendRun(std::uint8_t b, int count);
// A buffer position in the 12-bit address format (two bytes); 14-bit on a
// screen of more than 4096 positions.
void AppendAddress(int p);
// A character of the screen, translated to EBCDIC.
void AppendCharacter(std::uint8_t c);
// count characters, each through a code table of 256 entries.
void AppendTranslated(const std::uint8_t* chars, int count, const std::uint8_t* table);
// Doubles every 0xFF, adds IAC EOR and sends; the result of SendData, or -1
// (with a message) when the record would not fit.
int SendRecord(int socket);
