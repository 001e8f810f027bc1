// The host's side of TN3270E (RFC 2355): the LU pool, the device-type and
// functions exchanges, and the 5-byte header of every record.
#pragma once

#include "ebcdic.h"

#include <cstdint>
#include <string>

namespace demohost::tn3270e {

constexpr std::uint8_t OPTION = 0x28;
constexpr std::uint8_t ASSOCIATE = 0x00, CONNECT = 0x01, DEVICE_TYPE = 0x02, FUNCTIONS = 0x03,
                       IS = 0x04, REASON = 0x05, REJECT = 0x06, REQUEST = 0x07, SEND = 0x08;
constexpr std::uint8_t REASON_DEVICE_IN_USE = 0x01, REASON_INV_NAME = 0x03,
                       REASON_INV_DEVICE_TYPE = 0x04;
// Function codes and the set of them as bits.
constexpr std::uint8_t BIND_IMAGE = 0x00, RESPONSES = 0x02, SYSREQ = 0x04;
using Functions = std::uint8_t;
constexpr Functions Bit(std::uint8_t f) {
    return static_cast<Functions>(1u << f);
}
constexpr Functions kAllFunctions = Bit(BIND_IMAGE) | Bit(RESPONSES) | Bit(SYSREQ);
std::string FunctionNames(Functions set);
// "BIND-IMAGE,RESPONSES" (any case, commas or blanks) to a set; false when
// a name is unknown.
bool ParseFunctionNames(const std::string& text, Functions& set);

// Data types of the header.
constexpr std::uint8_t DT_3270_DATA = 0x00, DT_RESPONSE = 0x02, DT_BIND_IMAGE = 0x03,
                       DT_UNBIND = 0x04, DT_NVT_DATA = 0x05, DT_SSCP_LU_DATA = 0x07;
constexpr std::uint8_t NO_RESPONSE = 0x00, ERROR_RESPONSE = 0x01, ALWAYS_RESPONSE = 0x02;
constexpr std::uint8_t POSITIVE_RESPONSE = 0x00, NEGATIVE_RESPONSE = 0x01;

// The pool of LU names DEMO0001 to DEMO0004, shared by every connection.
constexpr int kPoolSize = 4;
std::string PoolName(int index);
// Claims a named LU (any case) or, with an empty name, the first free one.
// Returns the name claimed, or "" with the reason code of the refusal.
std::string ClaimLu(const std::string& requested, std::uint8_t& reason);
void ReleaseLu(const std::string& name);

// Rows of the alternate screen of a device type RFC 2355 allows for a
// display (IBM-3278-2..5 with or without -E, IBM-DYNAMIC); 0 for any other.
int AlternateRowsOf(const std::string& deviceType);
int AlternateColumnsOf(const std::string& deviceType);

// The host's answer to a FUNCTIONS REQUEST: the list it accepts from what
// the client asked for.
Functions Acceptable(Functions requested, Functions offered);

// IAC SB TN3270E <body> IAC SE with 0xFF doubled.
std::string Subnegotiation(const Bytes& body);

// A BIND image for a display of 24 x 80 with the given alternate size and
// presentation-space size code (7F: both sizes as given; 03: from query).
Bytes BindImage(int alternateRows, int alternateColumns, std::uint8_t sizeCode);

} // namespace demohost::tn3270e
