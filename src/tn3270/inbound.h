// The host's 3270 records: write commands with their orders, read commands.
#pragma once

#include <cstdint>

int ProcessInboundRecord(int socket, const std::uint8_t* start, const std::uint8_t* end);
// The host's writes to the screen so far this run (read commands are not
// counted), so that a caller can tell that the screen has new content.
unsigned long HostWriteCount();
