// The host's 3270 records: write commands with their orders, read commands.
#pragma once

#include <cstdint>

int ProcessInboundRecord(int socket, const std::uint8_t* start, const std::uint8_t* end);
// The host's writes to the screen so far this run (read commands are not
// counted), so that a caller can tell that the screen has new content.
unsigned long HostWriteCount();

// Whether the command byte is one this terminal carries out, and whether it
// is a write that must be followed by a WCC.
bool IsKnownCommand(std::uint8_t command);
bool IsWriteCommandWithWcc(std::uint8_t command);
// One write command with its WCC and data: also the writes that an Outbound
// 3270DS structured field carries.
int ProcessWrite(int socket, std::uint8_t command, std::uint8_t wcc, const std::uint8_t* data,
                 const std::uint8_t* end);
