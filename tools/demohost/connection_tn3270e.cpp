// The TN3270E side of a connection: device type and LU, functions, the
// record header, the system screen (SSCP-LU), BIND and UNBIND, responses
// and SysReq's suspended mode.
#include "connection.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace demohost {
namespace {

using namespace tn3270e;

constexpr std::uint8_t kNewLine = 0x15; // EBCDIC NL: the next line of the system screen

// Reads from i and leaves i on the byte that ended the name, which is how the caller finds a
// CONNECT or ASSOCIATE code behind it. Codes below 0x20 end a name; bytes from 0x7F up are
// skipped.
std::string Name(const Bytes& body, std::size_t& i) {
    std::string name;
    while (i < body.size() && body[i] >= 0x20) {
        if (body[i] < 0x7F) name += static_cast<char>(std::toupper(body[i]));
        ++i;
    }
    return name;
}

// The buffer has room for seven digits; the callers ask for two.
std::string Hex(unsigned value, int digits) {
    char text[8];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// Turns a list of function codes into a set. The order is lost and a repeated code changes
// nothing. A code of 8 or more has no bit in the set, so it is reported through unknown.
Functions ListOf(const Bytes& body, std::size_t from, bool& unknown) {
    Functions set = 0;
    unknown = false;
    for (std::size_t i = from; i < body.size(); ++i) {
        if (body[i] < 8)
            set = static_cast<Functions>(set | Bit(body[i]));
        else
            unknown = true;
    }
    return set;
}

// The reverse of ListOf: the codes are written in ascending order, whatever order the client used.
Bytes FunctionsBody(std::uint8_t code, Functions set) {
    Bytes body = {FUNCTIONS, code};
    for (std::uint8_t f = 0; f < 8; ++f)
        if (set & Bit(f)) body.push_back(f);
    return body;
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

void Connection::Tn3270eMessage(const Bytes& body) {
    // Three bytes are the option, the message and its first code. The handlers called below read
    // body[2] without testing the length again.
    if (body.size() < 3) return LogLine("short TN3270E subnegotiation ignored");
    if (body[1] == DEVICE_TYPE && body[2] == REQUEST) return DeviceRequest(body);
    if (body[1] == FUNCTIONS) return FunctionsMessage(body);
    LogLine("TN3270E message " + Hex(body[1], 2) + " " + Hex(body[2], 2) + " ignored");
}

void Connection::DeviceRequest(const Bytes& body) {
    if (phase_ != Phase::WaitDevice) return LogLine("DEVICE-TYPE REQUEST out of turn ignored");
    // The device type starts after the option, DEVICE-TYPE and REQUEST.
    std::size_t i = 3;
    const std::string type = Name(body, i);
    std::string requested;
    bool associate = false;
    // CONNECT is followed by the LU the client wants. Without it, requested stays empty and
    // ClaimLu is asked with no name.
    if (i < body.size() && (body[i] == CONNECT || body[i] == ASSOCIATE)) {
        associate = body[i] == ASSOCIATE;
        ++i;
        requested = Name(body, i);
    }
    LogLine("TN3270E device type " + type + (requested.empty() ? "" : " for " + requested));
    std::uint8_t reason = 0;
    std::string lu;
    // The LU is claimed last, after the other reasons to reject are ruled out, so a request turned
    // down for its type does not tie one up.
    if (associate)
        reason = 0x02; // INV-ASSOCIATE: the demo host has no printers
    else if (AlternateRowsOf(type) == 0)
        reason = REASON_INV_DEVICE_TYPE;
    else
        lu = ClaimLu(requested, reason);
    // An empty name stands for rejection in the three cases alike. The phase does not change, so
    // another request is taken.
    if (lu.empty()) {
        LogLine("TN3270E device type rejected, reason " + Hex(reason, 2));
        out_ += Subnegotiation({DEVICE_TYPE, REJECT, REASON, reason});
        return; // the client may ask again
    }
    // From here the connection owns the LU; the destructor or StartPlain gives it back.
    lu_ = lu;
    deviceType_ = type;
    session_.terminalType = type;
    DescribeModel(type, session_);
    const int rows = AlternateRowsOf(type);
    // A model 5 draws its menus at 24 x 80, only the wide browse at 27 x 132.
    session_.rows = AlternateColumnsOf(type) == kColumns ? rows : 24;
    Bytes is;
    is.push_back(DEVICE_TYPE);
    is.push_back(IS);
    for (char c : type)
        is.push_back(static_cast<std::uint8_t>(c));
    // The answer names the LU in the same form as the request, so a client that asked for none
    // learns which one it got.
    is.push_back(CONNECT);
    for (char c : lu)
        is.push_back(static_cast<std::uint8_t>(c));
    out_ += Subnegotiation(is);
    LogLine("TN3270E LU " + lu);
    phase_ = Phase::WaitFunctions;
}

// Agreement comes in two ways: the host accepts the client's list, or the client accepts the list
// the host proposed instead. Until then the phase stays, and further requests are handled here
// again.
void Connection::FunctionsMessage(const Bytes& body) {
    if (phase_ != Phase::WaitFunctions) return LogLine("FUNCTIONS out of turn ignored");
    bool unknown = false;
    const Functions listed = ListOf(body, 3, unknown);
    if (body[2] == IS) {
        if (listed != counterOffer_) LogLine("FUNCTIONS IS differs from the host's proposal");
        // The client can drop functions from the proposal but not add any. If the host has
        // proposed nothing, counterOffer_ is 0 and no function is agreed.
        functions_ = static_cast<Functions>(listed & counterOffer_);
        return BeginTn3270e();
    }
    if (body[2] != REQUEST) return LogLine("FUNCTIONS message ignored");
    LogLine("TN3270E functions requested: " + FunctionNames(listed));
    const Functions acceptable = Acceptable(listed, offer_.functions);
    // A list is accepted as it stands or not at all. One unknown code is enough for a
    // counter-proposal, even if the known functions are acceptable.
    if (acceptable == listed && !unknown) {
        out_ += Subnegotiation(FunctionsBody(IS, listed));
        functions_ = listed;
        return BeginTn3270e();
    }
    counterOffer_ = acceptable;
    LogLine("TN3270E functions proposed instead: " + FunctionNames(acceptable));
    out_ += Subnegotiation(FunctionsBody(REQUEST, acceptable));
}

void Connection::BeginTn3270e() {
    tn3270e_ = true;
    phase_ = Phase::Ready;
    sequence_ = 0;
    clientSequence_ = 0;
    LogLine("TN3270E session, " + deviceType_ + ", LU " + lu_ + ", functions " +
            FunctionNames(functions_) + ", " + std::to_string(session_.rows) + " rows");
    // With BIND-IMAGE the terminal starts unbound and a BIND must come before the application's
    // data. Without it there is no such step, and the session counts as bound at once.
    if (Has(BIND_IMAGE)) {
        mode_ = Mode::Sscp;
        if (offer_.systemScreen) return SystemScreen("");
        return Bind();
    }
    mode_ = Mode::Bound;
    StartSession(session_, *this);
}

// Puts the five-byte header before the data: type, request flag, response flag and a two-byte
// sequence number. The request flag is left at the zero that Bytes starts with.
void Connection::SendTyped(std::uint8_t type, const Bytes& data, std::uint8_t responseFlag) {
    // Other types, and data in a session without RESPONSES, carry the number 0.
    const bool counted = type == DT_3270_DATA && Has(RESPONSES);
    const std::uint16_t sequence = counted ? sequence_ : 0;
    Bytes record(5 + data.size());
    record[0] = type;
    record[2] = responseFlag;
    // The high byte goes first: 300 is sent as 01 2C.
    record[3] = static_cast<std::uint8_t>(sequence >> 8);
    record[4] = static_cast<std::uint8_t>(sequence & 0xFF);
    std::copy(data.begin(), data.end(), record.begin() + 5);
    // The numbers run from 0 to 32767 and then start at 0 again.
    if (type == DT_3270_DATA) sequence_ = sequence_ >= 0x7FFF ? 0 : sequence_ + 1;
    telnet::AppendRecord(out_, record);
}

void Connection::SscpText(const std::string& text) {
    Bytes data;
    for (char c : text) {
        // The line end is chosen here instead of going through ToEbcdic, because it is an order to
        // the terminal and not a character to show.
        if (c == '\n')
            data.push_back(kNewLine);
        else
            data.push_back(ToEbcdic(static_cast<unsigned char>(c)));
    }
    SendTyped(DT_SSCP_LU_DATA, data);
}

// Greets a terminal that is not bound, at the start and again after an UNBIND. The message, if
// there is one, gets a line of its own above the instruction.
void Connection::SystemScreen(const std::string& message) {
    LogLine("system screen" + (message.empty() ? "" : ": " + message));
    std::string text = "MRX3270 DEMO HOST   SYSTEM SCREEN   LU " + lu_ + "\n";
    if (!message.empty()) text += message + "\n";
    text += "Type LOGON to start the demo application.\n";
    SscpText(text);
}

// The BIND carries the model's sizes: 24 x 80 and its alternate size
// (size code 7F), or for IBM-DYNAMIC the code that leaves the alternate
// size to the terminal's query reply (03).
void Connection::Bind() {
    // A fresh Session, so that fields and positions from an earlier logon do not carry over. The
    // type and rows are kept, and DescribeModel works out the rest again.
    Session bound;
    bound.terminalType = session_.terminalType;
    bound.rows = session_.rows;
    DescribeModel(bound.terminalType, bound);
    if (!bound.sizeChoice) { // the basic models have their one size
        bound.alternateRows = bound.rows;
        bound.alternateColumns = kColumns;
    }
    LogLine("BIND-IMAGE 24 x 80, alternate " + (bound.dynamic
                                                    ? std::string("from the query reply")
                                                    : std::to_string(bound.alternateRows) + " x " +
                                                          std::to_string(bound.alternateColumns)));
    SendTyped(DT_BIND_IMAGE,
              BindImage(bound.alternateRows, bound.alternateColumns, bound.dynamic ? 0x03 : 0x7F));
    // Set after the BIND has been queued and before StartSession, whose records Send would drop in
    // any other mode.
    mode_ = Mode::Bound;
    session_ = bound;
    StartSession(session_, *this);
}

// Reached when the application closes and when the operator types LOGOFF. The LU and the agreed
// functions stay, so LOGON can bind again without a new negotiation.
void Connection::Unbind() {
    LogLine("UNBIND");
    SendTyped(DT_UNBIND, {0x01}); // normal end of session
    mode_ = Mode::Sscp;
    SystemScreen("The demo application has ended.");
}

// The application ends the session: with a system screen to go back to,
// the terminal is unbound and stays connected.
void Connection::Close() {
    // Without BIND-IMAGE or a system screen there is nowhere to go back to, and closing the
    // session closes the connection.
    if (tn3270e_ && Has(BIND_IMAGE) && offer_.systemScreen && mode_ == Mode::Bound) return Unbind();
    closing_ = true;
}

void Connection::SysReq() {
    if (!Has(SYSREQ)) return LogLine("SysReq (Telnet AO) without the SYSREQ function ignored");
    if (mode_ == Mode::Bound) {
        LogLine("SysReq: suspended");
        mode_ = Mode::Suspended;
        // This text goes out through SendTyped, past the test in Send that holds back application
        // records in this mode.
        return SscpText("SYSTEM REQUEST - the demo application is suspended.\n"
                        "Type LOGOFF to end it, or press SysReq to return to it.\n");
    }
    if (mode_ == Mode::Suspended) {
        LogLine("SysReq: resumed");
        // The mode must be Bound before the redraw, or Send would drop it. The redraw is needed
        // because the system text has been shown and records sent meanwhile were dropped.
        mode_ = Mode::Bound;
        return RedrawScreen(session_, *this, "Back from the system request.");
    }
    LogLine("SysReq on the system screen ignored");
}

void Connection::Tn3270eRecord() {
    // Five bytes are the header alone; the data behind it may be empty.
    if (record_.size() < 5) return LogLine("TN3270E record without a header ignored");
    const std::uint8_t type = record_[0];
    const unsigned sequence = static_cast<unsigned>(record_[3] << 8 | record_[4]);
    const Bytes data(record_.begin() + 5, record_.end());
    switch (type) {
    case DT_3270_DATA:
        if (Has(RESPONSES)) {
            // The client counts its own records from 0, as the host does.
            if (sequence != clientSequence_)
                LogLine("client sequence " + std::to_string(sequence) + " out of order, expected " +
                        std::to_string(clientSequence_));
            // Counts on from the number received, not from the one expected. If 4 was due and 6
            // arrives, the gap is logged once and 7 is expected next.
            clientSequence_ = static_cast<std::uint16_t>(sequence >= 0x7FFF ? 0 : sequence + 1);
        }
        // Tested after the counting, so that an ignored record does not make the next one look out
        // of order.
        if (mode_ != Mode::Bound) return LogLine("3270-DATA outside the bound session ignored");
        return HandleRecord(session_, data, *this);
    case DT_RESPONSE: {
        // Responses are logged and nothing more: a negative one does not lead to a record being
        // sent again.
        const bool positive = record_[2] == POSITIVE_RESPONSE;
        const std::string status = data.empty() ? "none" : Hex(data[0], 2);
        return LogLine(std::string(positive ? "positive" : "negative") + " response to sequence " +
                       std::to_string(sequence) + ", status " + status);
    }
    case DT_SSCP_LU_DATA: {
        const std::string text = Upper(Trim(PrintableText(data.data(), data.size())));
        LogLine("SSCP-LU text \"" + text + "\"");
        // The beginning is enough here, so "logon demo" binds as well, while LOGOFF below must
        // stand alone. Text shorter than five characters simply does not match.
        if (mode_ == Mode::Sscp && text.compare(0, 5, "LOGON") == 0) return Bind();
        if (mode_ == Mode::Suspended && text == "LOGOFF") return Unbind();
        if (mode_ == Mode::Bound) return LogLine("SSCP-LU data in the bound session ignored");
        // Reached on the system screen and while suspended, for text that is no command in that
        // mode, such as LOGOFF before any logon.
        return SscpText("COMMAND UNRECOGNIZED\n");
    }
    default:
        return LogLine("TN3270E record type " + Hex(type, 2) + " ignored");
    }
}

} // namespace demohost
