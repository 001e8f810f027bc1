/*
 * Turns the bytes of one client into Telnet negotiation and then into 3270 records or typed lines,
 * and gathers the answers in out_ for the owner to send. Receive feeds the parser, which calls
 * back OnOption, OnSubnegotiation, OnData and OnCommand. Option changes lead to Progress, which
 * moves phase_ on when the awaited answer is settled. START_TLS is tried first if offered, then
 * TN3270E, with plain TN3270 as the fallback. Start makes the first move, and Secured resumes the
 * negotiation once TLS holds. After closing_ is set, input is discarded while out_ can still be
 * emptied.
 */
#include "connection.h"

#include "log.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace demohost {
namespace {

using namespace telnet;

// Options this side agrees to when the client says DO. The terminal type is missing because the
// client is the one to send it.
bool Tn3270Local(std::uint8_t option) {
    return option == BINARY || option == EOR_OPTION;
}
bool Tn3270Remote(std::uint8_t option) {
    return option == BINARY || option == EOR_OPTION || option == TTYPE;
}
constexpr std::uint8_t START_TLS = 0x2E, FOLLOWS = 0x01;
// Adds to the plain set instead of replacing it: a client that refuses TN3270E falls back to plain
// TN3270 and then needs the terminal type, binary mode and end of record.
bool Tn3270eRemote(std::uint8_t option) {
    return Tn3270Remote(option) || option == tn3270e::OPTION || option == START_TLS;
}
// ECHO is not accepted, and LineByte sends no echo, so showing the typed characters is left to the
// client.
bool LineLocal(std::uint8_t option) {
    return option == SGA;
}
bool LineRemote(std::uint8_t option) {
    return option == SGA;
}

constexpr Policy kTn3270Policy{Tn3270Local, Tn3270Remote};
constexpr Policy kTn3270ePolicy{Tn3270Local, Tn3270eRemote};
constexpr Policy kLinePolicy{LineLocal, LineRemote};

const char* const kPrompt = "demohost> ";

// Rows of the 3278 models; the -E (extended) names share their model's size.
int RowsOfModel(const std::string& type) {
    for (const char* family : {"IBM-3278-", "IBM-3279-"}) {
        const std::string prefix = family;
        // At least one character must follow the prefix, so "IBM-3278-" alone gives 0, as an
        // unknown type does.
        if (type.compare(0, prefix.size(), prefix) != 0 || type.size() <= prefix.size()) continue;
        // The character after the prefix is the model: "IBM-3279-3-E" gives 32 rows. What follows
        // it has no effect here.
        switch (type[prefix.size()]) {
        case '2':
            return 24;
        case '3':
            return 32;
        case '4':
            return 43;
        case '5':
            return 27;
        default:
            return 0;
        }
    }
    return 0;
}

std::string Upper(std::string text) {
    // The cast matters: toupper is undefined for a negative char, which a byte above 0x7F can be.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// Whether the type takes the extended data stream and the choice of size,
// and its alternate size (a dynamic one comes from its Query Replies).
void DescribeModel(const std::string& type, Session& s) {
    // The length test comes first, because size() - 2 would wrap round on a shorter name.
    const bool suffixE = type.size() > 2 && type.compare(type.size() - 2, 2, "-E") == 0;
    s.dynamic = type == "IBM-DYNAMIC";
    s.extended = suffixE || s.dynamic;
    const bool colour = type.compare(0, 9, "IBM-3279-") == 0;
    // Both family prefixes are nine characters long, so index 9 holds the model digit.
    const bool model5 = type.size() > 9 && type[9] == '5';
    s.sizeChoice = s.extended || colour || model5;
    // RowsOfModel gives 0 for a type it does not know, and 24 then stands in. "IBM-3278-4" gets 43
    // x 80 and "IBM-3279-5-E" gets 27 x 132.
    s.alternateRows = model5 ? 27 : std::max(24, RowsOfModel(type));
    s.alternateColumns = model5 ? 132 : kColumns;
}

Connection::Connection(int id, Service service, const Offer& offer)
    : id_(id), service_(service), offer_(offer) {}

// A claimed LU is handed back when the client goes, whatever phase the connection had reached.
Connection::~Connection() {
    if (!lu_.empty()) tn3270e::ReleaseLu(lu_);
}

void Connection::LogLine(const std::string& line) const {
    ::demohost::LogLine("[client " + std::to_string(id_) + "] " + line);
}

// Line mode is ready at once and does not wait for the client's answer about SGA. The 3270 service
// sends a single request and leaves the rest to Progress.
void Connection::Start() {
    if (service_ == Service::LineMode) {
        phase_ = Phase::Ready;
        Request(options_, WILL, SGA, out_);
        AppendText(out_, "MRX3270 demo host, line-mode service.\r\n"
                         "Type a line and press Enter; \"quit\" ends the session.\r\n");
        AppendText(out_, kPrompt);
        return;
    }
    // TLS is asked for before anything else, so that the terminal type and the session travel
    // inside it if the client agrees.
    if (offer_.startTls && !secured_) {
        phase_ = Phase::AskStartTls;
        Request(options_, DO, START_TLS, out_);
        return;
    }
    StartNegotiation();
}

void Connection::Secured() {
    secured_ = true;
    phase_ = Phase::AskTn3270e; // negotiation starts over inside TLS
    // The request has been met. Left set, it would tell the owner to start TLS a second time.
    tlsRequested_ = false;
    StartNegotiation();
}

void Connection::StartNegotiation() {
    if (offer_.tn3270e) {
        phase_ = Phase::AskTn3270e;
        Request(options_, DO, tn3270e::OPTION, out_);
        return;
    }
    StartPlain();
}

// Reached directly when TN3270E is not offered, and as the fallback when the client refuses it or
// gives it up midway. In the last case an LU may already be claimed.
void Connection::StartPlain() {
    if (!lu_.empty()) tn3270e::ReleaseLu(lu_);
    // The name is emptied so that the destructor does not release the same LU again.
    lu_.clear();
    tn3270e_ = false;
    phase_ = Phase::AskType;
    Request(options_, DO, TTYPE, out_);
}

std::size_t Connection::Receive(const std::uint8_t* data, std::size_t length) {
    // The whole block is reported as used, so the owner drops it and does not offer it again.
    if (closing_) return length;
    strayBytes_ = 0;
    std::size_t used = 0;
    // FOLLOWS takes six bytes: IAC SB, the option, FOLLOWS, IAC SE. If a block of 100 bytes starts
    // with them, the loop stops after six and the other 94 are left for TLS.
    if (phase_ == Phase::AskStartTls || phase_ == Phase::WaitFollows) {
        // Byte by byte, so that the end of the client's FOLLOWS is found.
        while (used < length && !tlsRequested_)
            Feed(parser_, data + used++, 1, *this);
    } else {
        Feed(parser_, data, length, *this);
        used = length;
    }
    if (strayBytes_ > 0)
        LogLine("ignored " + std::to_string(strayBytes_) + " data bytes before 3270 mode");
    return used;
}

// Answer brings the option table up to date and writes any reply; Progress then reads that table.
// The order matters, since Progress would otherwise judge the state before this verb.
void Connection::OnOption(std::uint8_t verb, std::uint8_t option) {
    if (closing_) return;
    const Policy& policy = service_ != Service::Tn3270         ? kLinePolicy
                           : offer_.tn3270e || offer_.startTls ? kTn3270ePolicy
                                                               : kTn3270Policy;
    // This serves the log. The decision itself is taken by Answer, which gets the same policy.
    const bool refused = (verb == WILL && !policy.acceptRemote(option)) ||
                         (verb == DO && !policy.acceptLocal(option));
    if (refused) LogLine("refused " + VerbName(verb) + " " + OptionName(option));
    Answer(options_, policy, verb, option, out_);
    Progress();
}

// Decides from the state of the options and not from the last verb, so it can be called after any
// change. An option that is neither Yes nor No is still open, and the phase waits.
void Connection::Progress() {
    if (service_ != Service::Tn3270 || closing_) return;
    const Side ttype = options_.remote[TTYPE];
    // Plain TN3270 needs binary mode and end of record in both directions, which makes four
    // separate agreements.
    const Side required[] = {options_.local[BINARY], options_.remote[BINARY],
                             options_.local[EOR_OPTION], options_.remote[EOR_OPTION]};
    bool allYes = true, anyNo = false;
    for (Side side : required) {
        allYes = allYes && side == Side::Yes;
        anyNo = anyNo || side == Side::No;
    }
    const Side e = options_.remote[tn3270e::OPTION];
    const Side startTls = options_.remote[START_TLS];
    switch (phase_) {
    case Phase::AskStartTls:
        if (startTls == Side::Yes) {
            LogLine("START_TLS accepted");
            out_ += std::string{static_cast<char>(IAC),       static_cast<char>(SB),
                                static_cast<char>(START_TLS), static_cast<char>(FOLLOWS),
                                static_cast<char>(IAC),       static_cast<char>(SE)};
            // The client's own FOLLOWS must still arrive before TLS can start; OnSubnegotiation
            // waits for it in this phase.
            phase_ = Phase::WaitFollows;
        } else if (startTls == Side::No) {
            LogLine("START_TLS refused, the session stays in the clear");
            StartNegotiation();
        }
        return;
    // Options do not move these two phases on. The client's FOLLOWS ends the first and Secured
    // ends the second.
    case Phase::WaitFollows:
    case Phase::Securing:
        return;
    case Phase::AskTn3270e:
        if (e == Side::Yes) {
            LogLine("TN3270E accepted");
            out_ += tn3270e::Subnegotiation({tn3270e::SEND, tn3270e::DEVICE_TYPE});
            phase_ = Phase::WaitDevice;
        } else if (e == Side::No) {
            LogLine("TN3270E refused, plain TN3270");
            StartPlain();
        }
        return;
    case Phase::WaitDevice:
    case Phase::WaitFunctions:
        // A client can agree to TN3270E and withdraw before the session starts. Nothing has been
        // drawn yet, so plain TN3270 can still be tried.
        if (e == Side::No) {
            LogLine("client gave up TN3270E, plain TN3270");
            StartPlain();
        }
        return;
    case Phase::AskType:
        // The type may be asked for only after the client has said WILL, hence a phase of its own
        // between the option and the answer.
        if (ttype == Side::Yes) {
            out_ += std::string{static_cast<char>(IAC),   static_cast<char>(SB),
                                static_cast<char>(TTYPE), static_cast<char>(TTYPE_SEND),
                                static_cast<char>(IAC),   static_cast<char>(SE)};
            phase_ = Phase::WaitType;
        } else if (ttype == Side::No) {
            Refuse("the client will not send a terminal type");
        }
        return;
    case Phase::WaitType:
        if (ttype == Side::No) Refuse("the client withdrew the terminal type");
        return;
    case Phase::Negotiate:
        // One refusal settles the matter, even while other answers are still open.
        if (anyNo) return Refuse("the client refused binary mode or end of record");
        if (allYes) {
            // The phase changes before StartSession, which gets this object as its Host and may
            // call back into it.
            phase_ = Phase::Ready;
            LogLine("3270 mode, " + session_.terminalType + ", " + std::to_string(session_.rows) +
                    " rows");
            StartSession(session_, *this);
        }
        return;
    case Phase::Ready:
        // TN3270E implies binary mode and end of record, so those options may never have been
        // agreed here and are not tested.
        if (tn3270e_) {
            if (e == Side::No) {
                LogLine("client left TN3270E");
                Refuse("the client left TN3270E");
            }
            return;
        }
        if (anyNo) {
            LogLine("client left 3270 mode");
            Refuse("the client left binary mode or end of record");
        }
        return;
    case Phase::Refused:
        return;
    }
}

// The text is queued before closing_ is set, and the owner closes only when the output has gone,
// so the client can still read why.
void Connection::Refuse(const std::string& why) {
    LogLine("no 3270 session: " + why);
    phase_ = Phase::Refused;
    AppendText(out_, "\r\nThis demo host serves IBM 3270 displays (TN3270) only.\r\n");
    closing_ = true;
}

void Connection::OnSubnegotiation(const Bytes& body) {
    if (closing_) return;
    if (body.size() >= 2 && body[0] == TTYPE && body[1] == TTYPE_IS) {
        std::string name;
        // Spaces, control characters and 8-bit bytes are left out and the name is cut at 40
        // characters, which bounds what reaches the log and the session.
        for (std::size_t i = 2; i < body.size() && name.size() < 40; ++i)
            if (body[i] > 0x20 && body[i] < 0x7F) name.push_back(static_cast<char>(body[i]));
        return TerminalType(Upper(name));
    }
    if (!body.empty() && body[0] == tn3270e::OPTION) return Tn3270eMessage(body);
    if (body.size() == 2 && body[0] == START_TLS && body[1] == FOLLOWS) {
        if (phase_ != Phase::WaitFollows) return LogLine("START_TLS FOLLOWS out of turn ignored");
        LogLine("START_TLS: TLS follows");
        phase_ = Phase::Securing;
        // This also ends the loop in Receive, right after the last byte of FOLLOWS.
        tlsRequested_ = true;
        return;
    }
    LogLine("unexpected subnegotiation (" + std::to_string(body.size()) + " bytes) ignored");
}

void Connection::TerminalType(const std::string& name) {
    if (service_ != Service::Tn3270 || phase_ != Phase::WaitType) {
        LogLine("terminal type \"" + name + "\" not asked for, ignored");
        return;
    }
    LogLine("terminal type " + name);
    // A type such as "VT100" ends the connection here, while an IBM type of unknown model goes on
    // with 24 rows.
    if (name.compare(0, 4, "IBM-") != 0)
        return Refuse("terminal type \"" + name + "\" is not a 3270 display");
    int rows = RowsOfModel(name);
    const bool dynamic = name == "IBM-DYNAMIC";
    if (rows == 0 && !dynamic) {
        LogLine("model of \"" + name + "\" unknown, using 24 rows");
        rows = 24;
    }
    session_.terminalType = name;
    DescribeModel(name, session_);
    // IBM-DYNAMIC arrives here with 0, since its name tells no size, and starts at 24 rows.
    if (rows == 0) rows = 24;
    // A model 5 draws its menus at 24 x 80, only the wide browse at 27 x 132.
    session_.rows = session_.alternateColumns == kColumns ? rows : 24;
    // Set before the requests, so that the Progress call below judges the four options and not the
    // terminal type.
    phase_ = Phase::Negotiate;
    Request(options_, DO, EOR_OPTION, out_);
    Request(options_, WILL, EOR_OPTION, out_);
    Request(options_, DO, BINARY, out_);
    Request(options_, WILL, BINARY, out_);
    Progress(); // a client may have granted them all already
}

void Connection::OnData(std::uint8_t byte) {
    if (closing_) return;
    if (service_ == Service::LineMode) return LineByte(byte);
    if (phase_ != Phase::Ready) {
        // Counted instead of logged one by one; Receive reports the sum once for each block.
        ++strayBytes_;
        return;
    }
    // Beyond the limit the bytes are lost and the flag remembers it. OnCommand then drops the
    // whole record, since a cut one could be misread.
    if (record_.size() < kMaxRecord)
        record_.push_back(byte);
    else
        recordOverflow_ = true;
}

void Connection::OnCommand(std::uint8_t command) {
    if (closing_) return;
    if (command == EOR) {
        if (service_ != Service::Tn3270 || phase_ != Phase::Ready) {
            LogLine("end of record outside 3270 mode ignored");
        } else if (recordOverflow_) {
            LogLine("record longer than " + std::to_string(kMaxRecord) + " bytes dropped");
        } else if (tn3270e_) {
            Tn3270eRecord();
        } else {
            HandleRecord(session_, record_, *this);
        }
        // Done for ignored and dropped records too, so that the next one starts empty.
        record_.clear();
        recordOverflow_ = false;
        return;
    }
    if (tn3270e_ && phase_ == Phase::Ready && command == 0xF4) { // IP: ATTN
        if (mode_ == Mode::Bound) return HandleAttention(session_, *this);
        LogLine("ATTN outside the bound session ignored");
        return;
    }
    if (tn3270e_ && phase_ == Phase::Ready && command == 0xF5) return SysReq(); // AO
    if (command == BRK) {
        // BREAK is the attention key of plain TN3270, where the IP command above is not taken as
        // one.
        if (service_ == Service::Tn3270 && phase_ == Phase::Ready)
            return HandleAttention(session_, *this);
        LogLine("BREAK ignored");
        return;
    }
    char text[48];
    std::snprintf(text, sizeof text, "Telnet command 0x%02x ignored", command);
    LogLine(text);
}

void Connection::OnProblem(const std::string& text) {
    LogLine("bad Telnet input: " + text);
}

void Connection::Send(const Bytes& record, const std::string& what) {
    if (!tn3270e_) {
        LogLine("sent " + what + " (" + std::to_string(record.size()) + " bytes)");
        AppendRecord(out_, record);
        return;
    }
    // Nothing is stored for later: the record is dropped, and SysReq has the screen redrawn when
    // the operator returns.
    if (mode_ != Mode::Bound) {
        LogLine("held " + what + ": the application is not bound to the terminal");
        return;
    }
    // Full-screen writes ask for a definite response, the rest only for an
    // error, so that both kinds are exercised.
    const bool full = !record.empty() && record[0] == CMD_ERASE_WRITE;
    const std::uint8_t flag = !Has(tn3270e::RESPONSES) ? tn3270e::NO_RESPONSE
                              : full                   ? tn3270e::ALWAYS_RESPONSE
                                                       : tn3270e::ERROR_RESPONSE;
    // Logged before SendTyped, which moves sequence_ on to the next number.
    LogLine("sent " + what + " (" + std::to_string(record.size()) + " bytes" +
            (Has(tn3270e::RESPONSES) ? ", sequence " + std::to_string(sequence_) : "") +
            (flag == tn3270e::ALWAYS_RESPONSE ? ", response requested)" : ")"));
    SendTyped(tn3270e::DT_3270_DATA, record, flag);
}

// Ends a line at CR, at once, and swallows the LF or NUL that Telnet clients send after it. "hi",
// CR, LF is therefore one line and not two.
void Connection::LineByte(std::uint8_t byte) {
    const bool afterCr = lastWasCr_;
    lastWasCr_ = byte == '\r';
    if (byte == '\r') return EndLine();
    if (byte == '\n' || byte == 0) {
        if (!afterCr && byte == '\n') EndLine(); // a bare LF ends a line too
        return;
    }
    // Both backspace and DEL rub out the last character, and on an empty line they do nothing.
    if (byte == 0x08 || byte == 0x7F) {
        if (!line_.empty()) line_.pop_back();
        return;
    }
    if (byte < 0x20 || byte >= 0x7F) return; // control and 8-bit bytes are dropped
    if (line_.size() < kMaxLine)
        line_.push_back(static_cast<char>(byte));
    else
        lineOverflow_ = true;
}

void Connection::EndLine() {
    // A copy is taken so that line_ is empty for the next input on both ways out.
    const std::string line = line_;
    line_.clear();
    if (lineOverflow_) {
        LogLine("line longer than " + std::to_string(kMaxLine) + " characters, rest dropped");
        lineOverflow_ = false;
    }
    LogLine("line \"" + line + "\"");
    // Case and outer spaces do not matter: "  Quit " ends the session too, but "quit now" is sent
    // back as text.
    if (Upper(Trim(line)) == "QUIT") {
        AppendText(out_, "Goodbye.\r\n");
        LogLine("quit");
        closing_ = true;
        return;
    }
    AppendText(out_, "You typed: " + line + "\r\n");
    AppendText(out_, kPrompt);
}

} // namespace demohost
