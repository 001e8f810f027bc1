// Placeholder until the inbound data stream lands.
#include "tn3270/inbound.h"

int ProcessInboundRecord(int, const std::uint8_t*, const std::uint8_t*) { return 0; }
