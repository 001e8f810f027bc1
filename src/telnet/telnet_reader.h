// The receiving Telnet state machine: option replies, the terminal type,
// line-mode text and 3270 records framed by IAC EOR.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

struct TelnetOptionFlags {
    int TtypeSent = 0;
    int RemoteSga = 0;
    int RemoteBinary = 0;
    int LocalBinary = 0;
    int In3270 = 0;
};
extern TelnetOptionFlags TelnetOptions;

// Room for the longest write a host sends to a 43 x 80 screen (every
// position with its own orders) with room to spare. A longer record is
// reported and dropped whole.
inline constexpr int RecordBufferSize = 32768;

struct RecordBufferState {
    std::array<std::uint8_t, RecordBufferSize> bytes{};
    int length = 0;         // the write position
    long overflowBytes = 0; // bytes beyond the room of the record being collected
    long delivered = 0;     // records handed to the 3270 interpreter this run
};
extern RecordBufferState RecordBuffer;

// Where the reader stands between two bytes, also between two blocks.
enum class ReaderState : std::uint8_t {
    Data,
    AfterIac,
    Will,
    Wont,
    Do,
    Dont,
    Sb,
    TtypeRequest, // SB TTYPE read: SEND expected
    TtypeSend,    // SB TTYPE SEND read: IAC expected
    TtypeSendIac, // SB TTYPE SEND IAC read: SE expected
    SbSkip,       // inside a subnegotiation that is dropped up to IAC SE
    SbSkipIac,    // an IAC inside such a subnegotiation
    SbCollect,    // SB TN3270E read; its bytes are kept up to IAC SE
    SbCollectIac, // an IAC inside it
};

// Room for a TN3270E subnegotiation (device type, LU name, function list);
// a longer one is dropped and reported.
inline constexpr int SubnegotiationRoom = 256;

struct TelnetReaderStateRecord {
    ReaderState state = ReaderState::Data;
    std::array<std::uint8_t, SubnegotiationRoom> sub{};
    int subLength = 0;
    bool subOverflow = false;
};
extern TelnetReaderStateRecord TelnetReaderState;

// Processes count bytes; block[count] is 0.
void TelnetReader(int socket, const std::uint8_t* block, int count);
// Back to plain data, record emptied (on close).
void ResetTelnetReaderState();
// Empties the record being collected (on entering 3270 mode).
void RestartRecord();

void ResetTelnet(); // flags and reader, for a new run

// Sees each record just before the 3270 interpreter does (tests, tracing).
using InboundRecordTap = std::function<void(const std::uint8_t* start, const std::uint8_t* end)>;
void SetInboundRecordTap(InboundRecordTap tap);
