/*
 * Converts between TN3270E protocol bytes and the values the program works with: the record header
 * in both directions, the sequence counter, and names for log lines. The functions keep no state.
 * The names come from constant tables, and a reason or data type without a row still yields text
 * showing its number.
 */
#include "telnet/tn3270e_bytes.h"

#include <cstdio>

namespace tn3270e {

namespace {

struct NamedCode {
    std::uint8_t code;
    const char* name;
};

constexpr NamedCode FunctionTable[] = {
    {0x00, "BIND-IMAGE"},    {0x01, "DATA-STREAM-CTL"}, {0x02, "RESPONSES"},
    {0x03, "SCS-CTL-CODES"}, {0x04, "SYSREQ"},
};

constexpr NamedCode ReasonTable[] = {
    {0x00, "CONN-PARTNER: the name is a printer paired with a terminal"},
    {0x01, "DEVICE-IN-USE: the LU is in use by another session"},
    {0x02, "INV-ASSOCIATE: the association request is invalid"},
    {0x03, "INV-NAME: the host does not know the LU name"},
    {0x04, "INV-DEVICE-TYPE: the host does not support the device type"},
    {0x05, "TYPE-NAME-ERROR: the LU name does not fit the device type"},
    {0x06, "UNKNOWN-ERROR: the host gave no particular reason"},
    {0x07, "UNSUPPORTED-REQ: the host cannot satisfy this kind of request"},
};

constexpr NamedCode DataTypeTable[] = {
    {0x00, "3270-DATA"},  {0x01, "SCS-DATA"},     {0x02, "RESPONSE"},
    {0x03, "BIND-IMAGE"}, {0x04, "UNBIND"},       {0x05, "NVT-DATA"},
    {0x06, "REQUEST"},    {0x07, "SSCP-LU-DATA"}, {0x08, "PRINT-EOJ"},
};

// The unknown argument is a printf format with one integer conversion, used when no row matches:
// data type 0x0A gives "data type 0A".
template <std::size_t N>
std::string Lookup(const NamedCode (&table)[N], std::uint8_t code, const char* unknown) {
    for (const NamedCode& row : table)
        if (row.code == code) return row.name;
    char text[64];
    std::snprintf(text, sizeof text, unknown, code);
    return text;
}

} // namespace

// Bit n stands for function code n. TerminalFunctions has bits 0, 2 and 4 (0x15) and gives
// "BIND-IMAGE RESPONSES SYSREQ".
std::string FunctionNames(FunctionSet set) {
    std::string names;
    for (const NamedCode& row : FunctionTable) {
        if (!(set & (1u << row.code))) continue;
        if (!names.empty()) names += ' ';
        names += row.name;
    }
    return names.empty() ? "none" : names;
}

// A short record leaves header untouched. The type byte is not checked, so it may hold a value
// that no DataType name covers.
bool ParseHeader(const std::uint8_t* start, const std::uint8_t* end, Header& header) {
    if (end - start < HeaderLength) return false;
    header.type = static_cast<DataType>(start[0]);
    header.requestFlag = start[1];
    header.responseFlag = start[2];
    // High byte first: 0x01 0x2C is 300.
    header.sequence = static_cast<std::uint16_t>(start[3] << 8 | start[4]);
    return true;
}

// Nothing is doubled here: sequence 255 writes 0x00 0xFF, and that 0xFF must be doubled before it
// travels as Telnet data.
void WriteHeader(const Header& header, std::uint8_t out[HeaderLength]) {
    out[0] = static_cast<std::uint8_t>(header.type);
    out[1] = header.requestFlag;
    out[2] = header.responseFlag;
    out[3] = static_cast<std::uint8_t>(header.sequence >> 8);
    out[4] = static_cast<std::uint8_t>(header.sequence & 0xFF);
}

std::uint16_t NextSequence(std::uint16_t sequence) {
    return sequence >= SequenceWrap ? 0 : static_cast<std::uint16_t>(sequence + 1);
}

std::string ReasonText(std::uint8_t code) {
    return Lookup(ReasonTable, code, "reason code %02X, unknown");
}

std::string DataTypeName(std::uint8_t type) {
    return Lookup(DataTypeTable, type, "data type %02X");
}

} // namespace tn3270e
