// The receiving Telnet state machine: option replies, the terminal type,
// line-mode text and 3270 records framed by IAC EOR.
#pragma once

#include <cstdint>

struct TelnetOptionFlags {
    int TtypeSent = 0;
    int RemoteSga = 0;
    int RemoteBinary = 0;
    int LocalBinary = 0;
    int In3270 = 0;
};
extern TelnetOptionFlags TelnetOptions;

// Processes count bytes; block[count] is 0.
void TelnetReader(int socket, const std::uint8_t* block, int count);
// Back to plain data, record emptied (on close).
void ResetTelnetReaderState();
// Empties the record being collected (on entering 3270 mode).
void RestartRecord();

void ResetTelnet(); // flags and reader, for a new run
