// Placeholder until the Telnet reader lands.
#include "telnet/telnet_reader.h"

TelnetOptionFlags TelnetOptions;

void TelnetReader(int, const std::uint8_t*, int) {}
void ResetTelnetReaderState() {}
void RestartRecord() {}
void ResetTelnet() { TelnetOptions = {}; }
