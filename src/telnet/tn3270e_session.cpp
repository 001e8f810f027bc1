#include "telnet/tn3270e_session.h"

#include "core/code_tables.h"
#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/session_end.h"
#include "core/terminal_model.h"
#include "core/terminal_view.h"
#include "net/connection.h"
#include "telnet/line_text.h"
#include "telnet/mode_switch.h"
#include "telnet/option_replies.h"
#include "telnet/telnet_bytes.h"
#include "telnet/telnet_reader.h"
#include "tn3270/inbound.h"

#include <cctype>
#include <cstdio>
#include <vector>

using namespace tn3270e;

Tn3270eSessionState Tn3270e;

namespace {

Tn3270eWish wish;

constexpr std::uint8_t EbcdicNewLine = 0x15;
constexpr std::uint8_t CommandWrite = 0xF1, CommandEraseWrite = 0xF5;
constexpr std::uint8_t WccRestore = 0xC2;
constexpr std::uint8_t OrderSba = 0x11, OrderIc = 0x13;

void SendBytes(int socket, const std::vector<std::uint8_t>& bytes) {
    if (!bytes.empty()) SendData(socket, bytes.data(), static_cast<int>(bytes.size()));
}

// TN3270E carries BINARY and EOR with it: the 3270 view opens as it does
// for plain TN3270 once those are granted.
void EnterTn3270e() {
    Tn3270e.active = true;
    Tn3270e.sendSequence = 0;
    Tn3270e.systemScreen = false;
    Tn3270e.nvtView = false;
    TelnetOptions.LocalBinary = 1;
    TelnetOptions.RemoteBinary = 1;
    TelnetOptions.TtypeSent = 1;
    CheckModeSwitch();
    // Columns 4 to 15 of the status row: the LU of the session.
    std::string lu = "LU " + Tn3270e.negotiation.deviceName;
    lu.resize(12, ' ');
    SetStatusText(4, lu.c_str());
}

// Back to plain Telnet: the host may negotiate TN3270 next.
void LeaveTn3270e() {
    const bool wasActive = Tn3270e.active;
    Tn3270e.offered = false;
    Tn3270e.active = false;
    Tn3270e.declined = true;
    if (!wasActive) return;
    TelnetOptions = TelnetOptionFlags{};
    CheckModeSwitch();
}

void EndSessionWith(const std::string& reason) {
    MessageLogAppend("TN3270E: the session ends: " + reason);
    RequestSessionEnd(reason);
}

std::vector<std::uint8_t> Record(DataType type, std::uint8_t responseFlag, std::uint16_t sequence,
                                 const std::uint8_t* data, std::size_t length) {
    std::vector<std::uint8_t> out;
    // Room for every byte doubled and IAC EOR: one allocation.
    out.reserve(2 * (HeaderLength + length) + 2);
    Header h;
    h.type = type;
    h.responseFlag = responseFlag;
    h.sequence = sequence;
    std::uint8_t header[HeaderLength];
    WriteHeader(h, header);
    const auto add = [&out](std::uint8_t b) {
        out.push_back(b);
        if (b == telnet::IAC) out.push_back(b);
    };
    for (std::uint8_t b : header)
        add(b);
    for (std::size_t i = 0; i < length; ++i)
        add(data[i]);
    out.push_back(telnet::IAC);
    out.push_back(telnet::EOR);
    return out;
}

// --- inbound records ----------------------------------------------------

// Whether the program can carry out a 3270 record, and if not the status
// of the negative response.
bool Acceptable(const std::uint8_t* start, const std::uint8_t* end, ResponseStatus& status) {
    if (start == end) {
        status = ResponseStatus::OperationCheck;
        return false;
    }
    if (!IsKnownCommand(*start)) {
        status = ResponseStatus::CommandReject;
        return false;
    }
    if (IsWriteCommandWithWcc(*start) && end - start < 2) {
        status = ResponseStatus::OperationCheck;
        return false;
    }
    return true;
}

void Answer(int socket, const Header& h, bool ok, ResponseStatus status) {
    if (!Tn3270eFunctionAgreed(Function::Responses)) return;
    const auto flag = static_cast<ResponseFlag>(h.responseFlag);
    if (flag == ResponseFlag::No || (ok && flag != ResponseFlag::Always)) return;
    const std::uint8_t kind =
        static_cast<std::uint8_t>(ok ? ResponseKind::Positive : ResponseKind::Negative);
    const std::uint8_t data = static_cast<std::uint8_t>(ok ? ResponseStatus::DeviceEnd : status);
    SendBytes(socket, Record(DataType::Response, kind, h.sequence, &data, 1));
    if (!ok) {
        char text[96];
        std::snprintf(text, sizeof text, "TN3270E: record %u refused (%s)", h.sequence,
                      status == ResponseStatus::CommandReject ? "command reject"
                                                              : "operation check");
        MessageLogAppend(text);
    }
}

void Data3270(int socket, const Header& h, const std::uint8_t* start, const std::uint8_t* end) {
    if (Tn3270e.nvtView) {
        Tn3270e.nvtView = false;
        Show3270View();
    }
    Tn3270e.systemScreen = false;
    ResponseStatus status = ResponseStatus::DeviceEnd;
    const bool ok = Acceptable(start, end, status);
    if (ok) ProcessInboundRecord(socket, start, end);
    Answer(socket, h, ok, status);
}

// SSCP-LU data is unformatted text; it is written as a Write at the line
// after the cursor (an Erase/Write when the system screen starts or is
// full), and the operator types behind it.
void SscpData(int socket, const std::uint8_t* start, const std::uint8_t* end) {
    if (Tn3270e.nvtView) {
        Tn3270e.nvtView = false;
        Show3270View();
    }
    if (start != end && IsKnownCommand(*start)) { // a host that sends a whole 3270 write
        Tn3270e.systemScreen = true;
        ProcessInboundRecord(socket, start, end);
        Tn3270e.inputStart = Screen.CursorAddress;
        return;
    }
    const int columns = Screen.ScreenColumns;
    const int size = Screen.ScreenSize;
    // The row of the cursor when it stands at a line start, else the next one.
    int row = Tn3270e.systemScreen ? (Screen.CursorAddress + columns - 1) / columns : 0;
    bool erase = !Tn3270e.systemScreen || IsFormatted();
    // Lines that would run off the screen start it again from the top.
    int lines = 1;
    for (const std::uint8_t* p = start; p < end; ++p)
        lines += *p == EbcdicNewLine;
    if (row * columns + lines * columns > size) erase = true;
    if (erase) row = 0;

    std::vector<std::uint8_t> write;
    // At most the command, WCC, an SBA per byte and the IC: one allocation.
    write.reserve(static_cast<std::size_t>(end - start) * 3 + 6);
    write = {erase ? CommandEraseWrite : CommandWrite, WccRestore};
    const auto setAddress = [&write](int address) {
        write.push_back(OrderSba);
        write.push_back(AddressCode[static_cast<std::size_t>((address >> 6) & 0x3F)]);
        write.push_back(AddressCode[static_cast<std::size_t>(address & 0x3F)]);
    };
    int address = row * columns;
    setAddress(address);
    for (const std::uint8_t* p = start; p < end; ++p) {
        if (*p == EbcdicNewLine) {
            address = (address / columns + 1) * columns % size;
            setAddress(address);
        } else if (*p >= 0x40 && *p != 0xFF) {
            write.push_back(*p);
            address = (address + 1) % size;
        }
    }
    write.push_back(OrderIc);
    Tn3270e.systemScreen = true;
    ProcessInboundRecord(socket, write.data(), write.data() + write.size());
    Tn3270e.inputStart = Screen.CursorAddress;
}

void NvtData(const std::uint8_t* start, const std::uint8_t* end) {
    if (!Tn3270e.nvtView) {
        Tn3270e.nvtView = true;
        Tn3270e.systemScreen = false;
        ShowLineModeView();
    }
    for (const std::uint8_t* p = start; p < end;)
        p += LineModeByte(*p, p + 1 < end ? p[1] : NoNextByte);
}

// BIND RU byte 24 gives the screen-size code: 7F the default and alternate
// sizes in bytes 20 to 23, 7E the default size only (no other); other
// codes leave the sizes to the terminal (its model, or its query reply).
void BindImage(const std::uint8_t* start, const std::uint8_t* end) {
    Tn3270e.systemScreen = false;
    const long n = end - start;
    const std::uint8_t code = n > 24 ? start[24] : 0;
    if (code != 0x7F && code != 0x7E) {
        MessageLogAppend("TN3270E: bound; the BIND leaves the screen size to the terminal");
        return;
    }
    const int rows = code == 0x7F ? start[22] : start[20];
    const int columns = code == 0x7F ? start[23] : start[21];
    char text[160];
    std::snprintf(text, sizeof text,
                  "TN3270E: bound; the BIND asks for %d x %d and an alternate size of %d x %d",
                  start[20], start[21], rows, columns);
    MessageLogAppend(text);
    TerminalModel& model = Terminal.model;
    if (rows == model.alternateRows && columns == model.alternateColumns) return;
    // The alternate size can only shrink to what the host asks, within the
    // model's own: a larger screen than the terminal announced is not there.
    const bool fits = !model.fixedSize && rows >= DefaultRows && columns >= DefaultColumns &&
                      rows * columns <= model.alternateRows * model.alternateColumns;
    if (!fits) {
        MessageLogAppend("TN3270E: that alternate size is not available; the terminal keeps " +
                         std::to_string(model.alternateRows) + " x " +
                         std::to_string(model.alternateColumns));
        return;
    }
    model.alternateRows = rows;
    model.alternateColumns = columns;
    if (Terminal.alternate) {
        Terminal.alternate = false; // shown again at the new alternate size
        SelectScreenSize(true);
    }
}

void Unbind(const std::uint8_t* start, const std::uint8_t* end) {
    char text[96];
    std::snprintf(text, sizeof text, "TN3270E: unbound (reason %02X); back to the system screen",
                  start != end ? *start : 0);
    MessageLogAppend(text);
    Tn3270e.systemScreen = false;
}

} // namespace

std::string Tn3270eDeviceType(const std::string& termType) {
    std::string type;
    for (char c : termType)
        type += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (type == "IBM-DYNAMIC") return type;
    // IBM-327x-n, with -E when the name has it whole; anything else (a name
    // cut short, a 3279) becomes the 3278 of its model, or model 2.
    const bool known = type.size() >= 10 && (type.compare(0, 9, "IBM-3278-") == 0 ||
                                             type.compare(0, 9, "IBM-3279-") == 0);
    const char model = known && type[9] >= '2' && type[9] <= '5' ? type[9] : '2';
    const bool extended = known && type.size() == 12 && type.compare(10, 2, "-E") == 0;
    return std::string("IBM-3278-") + model + (extended ? "-E" : "");
}

void SetTn3270eWish(const Tn3270eWish& w) {
    wish = w;
}

bool AnswerTn3270eOption(int socket, std::uint8_t command, std::uint8_t option) {
    if (option != OPT_TN3270E) return false;
    if (command == telnet::DO) {
        if (!wish.enabled || Tn3270e.declined) return false; // the table answers WONT
        if (Tn3270e.offered) return true;                    // already agreed to
        SendTelnetCommand(socket, telnet::WILL, OPT_TN3270E);
        NegotiationConfig config;
        config.deviceType = wish.deviceType;
        config.luName = wish.luName;
        StartNegotiation(Tn3270e.negotiation, config);
        Tn3270e.offered = true;
        return true;
    }
    if (command == telnet::DONT && (Tn3270e.offered || Tn3270e.active)) {
        SendTelnetCommand(socket, telnet::WONT, OPT_TN3270E);
        MessageLogAppend("TN3270E: the host ended TN3270E");
        LeaveTn3270e();
        return true;
    }
    return false;
}

void Tn3270eSubnegotiation(int socket, const std::uint8_t* body, std::size_t length) {
    if (!Tn3270e.offered) {
        MessageLogAppend("TN3270E: subnegotiation without the option ignored");
        return;
    }
    const Step step = Subnegotiation(Tn3270e.negotiation, body, length);
    for (const std::string& line : step.log)
        MessageLogAppend(line);
    SendBytes(socket, step.reply);
    switch (step.verdict) {
    case Verdict::Continue:
        return;
    case Verdict::Agreed:
        EnterTn3270e();
        return;
    case Verdict::FallBack:
        SendTelnetCommand(socket, telnet::WONT, OPT_TN3270E);
        LeaveTn3270e();
        return;
    case Verdict::EndSession:
        LeaveTn3270e();
        EndSessionWith(step.reason);
        return;
    }
}

void Tn3270eRecord(int socket, const std::uint8_t* start, const std::uint8_t* end) {
    Header h;
    if (!ParseHeader(start, end, h)) {
        MessageLogAppend("TN3270E: record shorter than its header ignored");
        return;
    }
    const std::uint8_t* data = start + HeaderLength;
    switch (h.type) {
    case DataType::Data3270:
        return Data3270(socket, h, data, end);
    case DataType::SscpLuData:
        return SscpData(socket, data, end);
    case DataType::NvtData:
        return NvtData(data, end);
    case DataType::BindImage:
        return BindImage(data, end);
    case DataType::Unbind:
        return Unbind(data, end);
    default:
        char text[64];
        std::snprintf(text, sizeof text, "TN3270E: %s record ignored",
                      DataTypeName(static_cast<std::uint8_t>(h.type)).c_str());
        MessageLogAppend(text);
        return;
    }
}

bool Tn3270eFunctionAgreed(Function f) {
    return Tn3270e.active && Has(Tn3270e.negotiation.agreed, f);
}

void WriteOutboundHeader(std::uint8_t* out) {
    Header h;
    if (Tn3270e.systemScreen) {
        h.type = DataType::SscpLuData;
    } else if (Tn3270eFunctionAgreed(Function::Responses)) {
        h.sequence = Tn3270e.sendSequence;
        Tn3270e.sendSequence = NextSequence(Tn3270e.sendSequence);
    }
    WriteHeader(h, out);
}

bool SendTn3270eAttention(int socket) {
    if (!Tn3270e.active) return false;
    const std::uint8_t ip[] = {telnet::IAC, telnet::IP};
    SendData(socket, ip, sizeof ip);
    return true;
}

bool SendTn3270eSysReq(int socket) {
    if (!Tn3270eFunctionAgreed(Function::Sysreq)) return false;
    const std::uint8_t ao[] = {telnet::IAC, telnet::AO};
    SendData(socket, ao, sizeof ao);
    return true;
}

int SendNvtRecord(int socket, const std::string& line) {
    const std::vector<std::uint8_t> bytes =
        Record(DataType::NvtData, 0, 0, reinterpret_cast<const std::uint8_t*>(line.data()),
               line.size());
    return SendData(socket, bytes.data(), static_cast<int>(bytes.size()));
}

void ResetTn3270e() {
    Tn3270e = Tn3270eSessionState{};
}
