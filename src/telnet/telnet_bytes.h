// Telnet command and option bytes (RFC 854, 856, 885, 1091).
#pragma once

#include <cstdint>

namespace telnet {

enum Command : std::uint8_t {
    EOR = 0xEF, // RFC 885 end of record
    SE = 0xF0,
    NOP = 0xF1,
    DM = 0xF2,
    BRK = 0xF3,
    IP = 0xF4,
    AO = 0xF5,
    AYT = 0xF6,
    EC = 0xF7,
    EL = 0xF8,
    GA = 0xF9,
    SB = 0xFA,
    WILL = 0xFB,
    WONT = 0xFC,
    DO = 0xFD,
    DONT = 0xFE,
    IAC = 0xFF,
};

enum Option : std::uint8_t {
    OPT_BINARY = 0x00, // RFC 856
    OPT_ECHO = 0x01,   // RFC 857
    OPT_SGA = 0x03,    // RFC 858
    OPT_TM = 0x06,     // RFC 860 timing mark
    OPT_TTYPE = 0x18,  // RFC 1091
    OPT_EOR = 0x19,    // RFC 885
};

// Terminal-type subnegotiation (RFC 1091).
enum TtypeCode : std::uint8_t { TTYPE_IS = 0x00, TTYPE_SEND = 0x01 };

} // namespace telnet
