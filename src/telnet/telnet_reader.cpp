#include "telnet/telnet_reader.h"

#include "core/message_log.h"
#include "core/session_end.h"
#include "core/settings.h"
#include "net/connection.h"
#include "resources/strings.h"
#include "telnet/line_text.h"
#include "telnet/mode_switch.h"
#include "telnet/option_replies.h"
#include "telnet/telnet_bytes.h"
#include "telnet/tn3270e_session.h"
#include "tn3270/inbound.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

using namespace telnet;

TelnetOptionFlags TelnetOptions;
RecordBufferState RecordBuffer;
TelnetReaderStateRecord TelnetReaderState;

namespace {

InboundRecordTap recordTap;

ReaderState& State() {
    return TelnetReaderState.state;
}

void LogHex(const char* format, unsigned value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    MessageLogAppend(text);
}

void AppendToRecord(std::uint8_t byte) {
    if (RecordBuffer.length < RecordBufferSize)
        RecordBuffer.bytes[static_cast<std::size_t>(RecordBuffer.length++)] = byte;
    else
        ++RecordBuffer.overflowBytes;
}

// IAC EOR in 3270 mode: the record goes to the 3270 interpreter, unless it
// did not fit; a cut record would paint a corrupt screen.
void EndOfRecord(int socket) {
    if (RecordBuffer.overflowBytes > 0) {
        char text[96];
        std::snprintf(text, sizeof text, "3270 record of %ld bytes too long for %d: dropped",
                      RecordBuffer.overflowBytes + RecordBufferSize, RecordBufferSize);
        MessageLogAppend(text);
    } else {
        ++RecordBuffer.delivered;
        if (recordTap)
            recordTap(RecordBuffer.bytes.data(), RecordBuffer.bytes.data() + RecordBuffer.length);
        if (Tn3270e.active)
            Tn3270eRecord(socket, RecordBuffer.bytes.data(),
                          RecordBuffer.bytes.data() + RecordBuffer.length);
        else
            ProcessInboundRecord(socket, RecordBuffer.bytes.data(),
                                 RecordBuffer.bytes.data() + RecordBuffer.length);
    }
    RestartRecord();
}

// IAC SB TTYPE IS name IAC SE (RFC 1091). False when it could not be sent.
bool SendTerminalType(int socket) {
    std::string reply;
    reply.reserve(6 + 2 * Settings.termType.size()); // every byte doubled at most
    reply = {static_cast<char>(IAC), static_cast<char>(SB), static_cast<char>(OPT_TTYPE),
             static_cast<char>(TTYPE_IS)};
    for (char c : Settings.termType) {
        reply += c;
        if (static_cast<std::uint8_t>(c) == IAC) reply += c; // a data byte 0xFF is doubled
    }
    reply += static_cast<char>(IAC);
    reply += static_cast<char>(SE);
    return SendData(socket, reinterpret_cast<const std::uint8_t*>(reply.data()),
                    static_cast<int>(reply.size())) != -1;
}

// The command byte after IAC: the state that reads its option, or none.
ReaderState CommandState(std::uint8_t command) {
    switch (command) {
    case WILL:
        return ReaderState::Will;
    case WONT:
        return ReaderState::Wont;
    case DO:
        return ReaderState::Do;
    case DONT:
        return ReaderState::Dont;
    case SB:
        return ReaderState::Sb;
    default: // SE, GA, NOP, DM, BRK, IP, AO, AYT, EC, EL: nothing to do
        return ReaderState::Data;
    }
}

// 3270 data from p, which is not an IAC: the bytes up to the next IAC go
// into the record in one copy, and so on past each doubled IAC as one 0xFF.
// Returns the bytes used; a single IAC is left for the reader, as is the
// last byte of the block when it is an IAC.
int CopyRecordData(const std::uint8_t* p, const std::uint8_t* end) {
    const std::uint8_t* const from = p;
    while (p < end) {
        const auto* iac = static_cast<const std::uint8_t*>(
            std::memchr(p, IAC, static_cast<std::size_t>(end - p)));
        const long span = (iac ? iac : end) - p;
        const long room = RecordBufferSize - RecordBuffer.length;
        const long copied = span < room ? span : room;
        if (copied > 0) {
            std::memcpy(RecordBuffer.bytes.data() + RecordBuffer.length, p,
                        static_cast<std::size_t>(copied));
            RecordBuffer.length += static_cast<int>(copied);
        }
        RecordBuffer.overflowBytes += span - copied;
        p += span;
        if (!iac || iac + 1 == end || iac[1] != IAC) break;
        AppendToRecord(0xFF);
        p += 2;
    }
    return static_cast<int>(p - from);
}

// Each handler takes the byte at p (with the rest of the block up to end)
// and returns how many bytes it used; 0 means the byte is read again in the
// new state.

int OnData(int, const std::uint8_t* p, const std::uint8_t* end) {
    if (*p == IAC) {
        State() = ReaderState::AfterIac;
        return 1;
    }
    if (TelnetOptions.In3270) return CopyRecordData(p, end);
    if (const int text = LineModeText(p, end)) return text;
    return LineModeByte(*p, p + 1 < end ? p[1] : NoNextByte);
}

int OnAfterIac(int socket, const std::uint8_t* p, const std::uint8_t*) {
    const std::uint8_t b = *p;
    State() = ReaderState::Data;
    if (TelnetOptions.In3270) {
        if (b == IAC)
            AppendToRecord(0xFF);
        else if (b == EOR)
            EndOfRecord(socket);
        else if (b >= SE)
            State() = CommandState(b);
        return 1;
    }
    if (b == IAC) return 1;
    if (b == EOR) {
        MessageLogAppend(LoadString(IDS_UNEXPECTED_EOR));
        RestartRecord();
        return 1;
    }
    if (b > EOR) {
        State() = CommandState(b);
        return 1;
    }
    LogHex("Unexpected TELCMD data received - found %x", b);
    return 0;
}

int OnOption(int socket, const std::uint8_t* p, const std::uint8_t*) {
    const ReaderState command = State();
    State() = ReaderState::Data;
    switch (command) {
    case ReaderState::Will:
        AnswerWill(socket, *p);
        break;
    case ReaderState::Wont:
        AnswerWont(socket, *p);
        break;
    case ReaderState::Do:
        AnswerDo(socket, *p);
        break;
    default:
        AnswerDont(socket, *p);
        break;
    }
    CheckModeSwitch();
    return 1;
}

int OnSb(int, const std::uint8_t* p, const std::uint8_t*) {
    if (*p == tn3270e::OPT_TN3270E) {
        State() = ReaderState::SbCollect;
        TelnetReaderState.subLength = 0;
        TelnetReaderState.subOverflow = false;
        return 1;
    }
    if (*p != OPT_TTYPE) {
        // None of this subnegotiation is data: it is dropped up to its IAC SE.
        LogHex("Expecting TELOPT_TTYPE - found %x", *p);
        State() = ReaderState::SbSkip;
        return 1;
    }
    MessageLogAppend(LoadString(IDS_ATTEMPTING_NEGOTIATION));
    State() = ReaderState::TtypeRequest;
    return 1;
}

// A terminal-type subnegotiation other than SEND IAC SE: reported, and the
// byte that broke the pattern is read again as part of what is dropped.
int NotATtypeRequest(std::uint8_t found, ReaderState dropFrom) {
    LogHex("Expecting TELOPT_TTYPE SEND - found %x", found);
    State() = dropFrom;
    return 0;
}

// Only the whole request SB TTYPE SEND IAC SE is answered, so it may arrive
// split over blocks.
int OnTtypeRequest(int socket, const std::uint8_t* p, const std::uint8_t*) {
    switch (State()) {
    case ReaderState::TtypeRequest:
        if (*p != TTYPE_SEND) return NotATtypeRequest(*p, ReaderState::SbSkip);
        State() = ReaderState::TtypeSend;
        return 1;
    case ReaderState::TtypeSend:
        if (*p != IAC) return NotATtypeRequest(*p, ReaderState::SbSkip);
        State() = ReaderState::TtypeSendIac;
        return 1;
    default:
        if (*p != SE) {
            LogHex("Expecting TELOPT_TTYPE SEND - found %x", IAC);
            State() = ReaderState::SbSkipIac;
            return 0;
        }
        State() = ReaderState::Data;
        if (!SendTerminalType(socket)) return -1; // the rest of the block is dropped
        TelnetOptions.TtypeSent = 1;
        return 1;
    }
}

// Dropping a subnegotiation: IAC IAC is one of its data bytes and IAC SE its
// end. A Telnet command after IAC means the host left out the SE; it is
// carried out, so that a record or a session is not swallowed. Any other
// byte after IAC is dropped with the rest.
int OnSbSkip(int, const std::uint8_t* p, const std::uint8_t* end) {
    if (State() == ReaderState::SbSkip) {
        const auto* iac = static_cast<const std::uint8_t*>(
            std::memchr(p, IAC, static_cast<std::size_t>(end - p)));
        if (!iac) return static_cast<int>(end - p);
        State() = ReaderState::SbSkipIac;
        return static_cast<int>(iac - p) + 1;
    }
    if (*p == SE) {
        State() = ReaderState::Data;
        return 1;
    }
    if (*p == IAC || *p < EOR) {
        State() = ReaderState::SbSkip;
        return 1;
    }
    State() = ReaderState::AfterIac;
    return 0;
}

// A byte of a kept subnegotiation; IAC SE hands it on, IAC IAC is one 0xFF.
int OnSbCollect(int socket, const std::uint8_t* p, const std::uint8_t*) {
    TelnetReaderStateRecord& r = TelnetReaderState;
    const bool afterIac = r.state == ReaderState::SbCollectIac;
    r.state = ReaderState::SbCollect;
    if (!afterIac && *p == IAC) {
        r.state = ReaderState::SbCollectIac;
        return 1;
    }
    if (afterIac && *p != IAC) {
        if (*p != SE) { // another command ends it; that command is read as such
            MessageLogAppend("TN3270E: subnegotiation cut short by a Telnet command");
            r.state = ReaderState::AfterIac;
            return 0;
        }
        r.state = ReaderState::Data;
        if (r.subOverflow)
            MessageLogAppend("TN3270E: subnegotiation too long; ignored");
        else
            Tn3270eSubnegotiation(socket, r.sub.data(), static_cast<std::size_t>(r.subLength));
        return 1;
    }
    if (r.subLength < SubnegotiationRoom)
        r.sub[static_cast<std::size_t>(r.subLength++)] = *p;
    else
        r.subOverflow = true;
    return 1;
}

} // namespace

void TelnetReader(int socket, const std::uint8_t* block, int count) {
    const std::uint8_t* p = block;
    const std::uint8_t* const end = block + (count > 0 ? count : 0);
    if (p < end) p += ResumeLineEnd(TelnetOptions.In3270 ? NoNextByte : *p);
    while (p < end && !SessionEndRequested()) {
        switch (State()) {
        case ReaderState::Data:
            p += OnData(socket, p, end);
            break;
        case ReaderState::AfterIac:
            p += OnAfterIac(socket, p, end);
            break;
        case ReaderState::Will:
        case ReaderState::Wont:
        case ReaderState::Do:
        case ReaderState::Dont:
            p += OnOption(socket, p, end);
            break;
        case ReaderState::Sb:
            p += OnSb(socket, p, end);
            break;
        case ReaderState::SbCollect:
        case ReaderState::SbCollectIac:
            p += OnSbCollect(socket, p, end);
            break;
        case ReaderState::TtypeRequest:
        case ReaderState::TtypeSend:
        case ReaderState::TtypeSendIac: {
            const int used = OnTtypeRequest(socket, p, end);
            if (used < 0) return;
            p += used;
            break;
        }
        case ReaderState::SbSkip:
        case ReaderState::SbSkipIac:
            p += OnSbSkip(socket, p, end);
            break;
        }
    }
}

void RestartRecord() {
    RecordBuffer.length = 0;
    RecordBuffer.overflowBytes = 0;
}

void ResetTelnetReaderState() {
    TelnetReaderState = TelnetReaderStateRecord{};
    RestartRecord();
    ResetLineText();
}

void ResetTelnet() {
    TelnetOptions = TelnetOptionFlags{};
    ResetTelnetReaderState();
    RecordBuffer.delivered = 0;
}

void SetInboundRecordTap(InboundRecordTap tap) {
    recordTap = std::move(tap);
}
