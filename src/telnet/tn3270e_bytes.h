// TN3270E (RFC 2355): subnegotiation codes, functions, data types and the
// 5-byte header that starts every record once TN3270E is in force.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tn3270e {

inline constexpr std::uint8_t OPT_TN3270E = 0x28;

enum class Code : std::uint8_t {
    Associate = 0x00,
    Connect = 0x01,
    DeviceType = 0x02,
    Functions = 0x03,
    Is = 0x04,
    Reason = 0x05,
    Reject = 0x06,
    Request = 0x07,
    Send = 0x08,
};

enum class Function : std::uint8_t {
    BindImage = 0x00,
    DataStreamCtl = 0x01,
    Responses = 0x02,
    ScsCtlCodes = 0x03,
    Sysreq = 0x04,
};

// A set of functions, one bit per code below 8.
using FunctionSet = std::uint8_t;
inline constexpr FunctionSet Bit(Function f) {
    return static_cast<FunctionSet>(1u << static_cast<unsigned>(f));
}
inline constexpr bool Has(FunctionSet set, Function f) {
    return (set & Bit(f)) != 0;
}
// The functions a display terminal can carry out.
inline constexpr FunctionSet TerminalFunctions =
    Bit(Function::BindImage) | Bit(Function::Responses) | Bit(Function::Sysreq);
std::string FunctionNames(FunctionSet set); // "BIND-IMAGE RESPONSES", "none"

enum class DataType : std::uint8_t {
    Data3270 = 0x00,
    ScsData = 0x01,
    Response = 0x02,
    BindImage = 0x03,
    Unbind = 0x04,
    NvtData = 0x05,
    Request = 0x06,
    SscpLuData = 0x07,
    PrintEoj = 0x08,
};

// RESPONSE-FLAG of a 3270-DATA record, and of a RESPONSE record.
enum class ResponseFlag : std::uint8_t { No = 0x00, Error = 0x01, Always = 0x02 };
enum class ResponseKind : std::uint8_t { Positive = 0x00, Negative = 0x01 };
// The one data byte of a response.
enum class ResponseStatus : std::uint8_t {
    DeviceEnd = 0x00,      // positive
    CommandReject = 0x00,  // negative: the command is not one the terminal knows
    OperationCheck = 0x02, // negative: a bad address or order sequence
};

inline constexpr int HeaderLength = 5;
inline constexpr std::uint16_t SequenceWrap = 0x7FFF;

struct Header {
    DataType type = DataType::Data3270;
    std::uint8_t requestFlag = 0;
    std::uint8_t responseFlag = 0;
    std::uint16_t sequence = 0;
};

// Reads the header of an undoubled record; false when it is shorter.
bool ParseHeader(const std::uint8_t* start, const std::uint8_t* end, Header& header);
void WriteHeader(const Header& header, std::uint8_t out[HeaderLength]);
// The sequence number after this one (0 after 32767).
std::uint16_t NextSequence(std::uint16_t sequence);

// Words for a DEVICE-TYPE REJECT reason code.
std::string ReasonText(std::uint8_t code);
// Words for a data type (log lines).
std::string DataTypeName(std::uint8_t type);

} // namespace tn3270e
