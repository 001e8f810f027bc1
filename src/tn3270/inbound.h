// The host's 3270 records: write commands with their orders, read commands.
#pragma once

#include <cstdint>

int ProcessInboundRecord(int socket, const std::uint8_t* start, const std::uint8_t* end);

// Whether the command byte is one this terminal carries out, and whether it
// is a write that must be followed by a WCC.
bool IsKnownCommand(std::uint8_t command);
bool IsWriteCommandWithWcc(std::uint8_t command);
