// The host's 3270 records: write commands with their orders, read commands.
#pragma once

#include <cstdint>

int ProcessInboundRecord(int socket, const std::uint8_t* start, const std::uint8_t* end);
