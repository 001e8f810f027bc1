/*
 * Turns a Telnet byte stream into callbacks and builds the bytes that go back. Feed runs a state
 * machine kept in Parser and reports data, commands, options and subnegotiations to the Sink.
 * Request and Answer share the Side values in Options, which let them tell a new demand from the
 * reply to an earlier one. Nothing is transmitted here: negotiation, records and text are appended
 * to a string that the caller has to send in order.
 */
#include "telnet.h"

#include <cstdio>

namespace demohost::telnet {

void Feed(Parser& p, const std::uint8_t* data, std::size_t length, Sink& sink) {
    using State = Parser::State;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t b = data[i];
        switch (p.state) {
        case State::Data:
            if (b == IAC)
                p.state = State::Iac;
            else
                sink.OnData(b);
            break;
        case State::Iac:
            // Most bytes complete the sequence, so Data is the default and only the verbs and SB
            // override it.
            p.state = State::Data;
            if (b == IAC) {
                sink.OnData(0xFF);
            } else if (b == WILL || b == WONT || b == DO || b == DONT) {
                p.verb = b;
                p.state = State::Verb;
            } else if (b == SB) {
                p.sub.clear();
                p.subOverflow = false;
                p.state = State::Sub;
            } else if (b == SE) {
                sink.OnProblem("IAC SE without a subnegotiation");
            } else if (b >= EOR) {
                // What is left from 0xEF up is a command without an operand: 0xEF itself and 0xF1
                // to 0xF9.
                sink.OnCommand(b);
            } else {
                char text[64];
                std::snprintf(text, sizeof text, "IAC followed by 0x%02x, not a command", b);
                sink.OnProblem(text);
            }
            break;
        case State::Verb:
            // Any value is an option number here, 0xFF included, so there is no test for IAC.
            p.state = State::Data;
            sink.OnOption(p.verb, b);
            break;
        case State::Sub:
            if (b == IAC) {
                p.state = State::SubIac;
            } else if (p.sub.size() < kMaxSubnegotiation) {
                p.sub.push_back(b);
            } else {
                // Excess bytes are dropped but still scanned, so the closing IAC SE is found.
                p.subOverflow = true;
            }
            break;
        case State::SubIac:
            if (b == IAC) { // doubled 0xFF inside the subnegotiation
                p.state = State::Sub;
                if (p.sub.size() < kMaxSubnegotiation)
                    p.sub.push_back(0xFF);
                else
                    p.subOverflow = true;
            } else {
                // SE ends it; anything else is a broken subnegotiation, which
                // ends there too so the stream resynchronises.
                p.state = State::Data;
                if (b != SE) sink.OnProblem("subnegotiation not ended by IAC SE");
                if (p.subOverflow)
                    sink.OnProblem("subnegotiation longer than " +
                                   std::to_string(kMaxSubnegotiation) + " bytes, rest dropped");
                // The sink gets a reference to p.sub, which is cleared right afterwards, so it
                // must copy what it wants to keep. A 300-byte body arrives as its first 256 bytes,
                // after the problem report.
                sink.OnSubnegotiation(p.sub);
                p.sub.clear();
            }
            break;
        }
    }
}

namespace {

void Send(std::string& out, std::uint8_t verb, std::uint8_t option) {
    out.push_back(static_cast<char>(IAC));
    out.push_back(static_cast<char>(verb));
    out.push_back(static_cast<char>(option));
}

// Agreement (WILL from the peer, or DO) on one side: answer unless we asked.
bool Agree(Side& side, bool accept, std::uint8_t yes, std::uint8_t no, std::uint8_t option,
           std::string& out) {
    if (!accept) {
        side = Side::No;
        Send(out, no, option);
        return false;
    }
    // Silence on a repeated agreement is what keeps two peers from answering each other forever.
    if (side == Side::Yes) return false;
    // In state Asked the peer's message is itself the reply. After Request has sent FF FB 00 (WILL
    // BINARY), a DO BINARY moves the side to Yes and adds no bytes.
    if (side == Side::No) Send(out, yes, option);
    side = Side::Yes;
    return true;
}

// Refusal (WONT or DONT): acknowledge only a side that was in force.
bool Refuse(Side& side, std::uint8_t no, std::uint8_t option, std::string& out) {
    if (side == Side::No) return false;
    // A refusal of our own request, state Asked, needs no acknowledgement.
    if (side == Side::Yes) Send(out, no, option);
    side = Side::No;
    return true;
}

} // namespace

void Request(Options& options, std::uint8_t verb, std::uint8_t option, std::string& out) {
    Side& side = (verb == WILL || verb == WONT) ? options.local[option] : options.remote[option];
    const bool enable = verb == WILL || verb == DO;
    if (enable && side == Side::No) {
        side = Side::Asked;
        Send(out, verb, option);
    } else if (!enable && side != Side::No) {
        // Takes effect at once, without waiting for the peer; its later acknowledgement finds No
        // and is not answered.
        side = Side::No;
        Send(out, verb, option);
    }
}

// WILL and WONT speak of the peer's side, DO and DONT of ours, and each is answered with a verb of
// the other pair. The policy is consulted only for agreement; a refusal is accepted for any
// option.
bool Answer(Options& options, const Policy& policy, std::uint8_t verb, std::uint8_t option,
            std::string& out) {
    switch (verb) {
    case WILL:
        return Agree(options.remote[option], policy.acceptRemote(option), DO, DONT, option, out);
    case DO:
        return Agree(options.local[option], policy.acceptLocal(option), WILL, WONT, option, out);
    case WONT:
        return Refuse(options.remote[option], DONT, option, out);
    case DONT:
        return Refuse(options.local[option], WONT, option, out);
    default:
        return false;
    }
}

std::string OptionName(std::uint8_t option) {
    switch (option) {
    case BINARY:
        return "BINARY";
    case ECHO:
        return "ECHO";
    case SGA:
        return "SGA";
    case TTYPE:
        return "TTYPE";
    case EOR_OPTION:
        return "EOR";
    default:
        return "option " + std::to_string(option);
    }
}

std::string VerbName(std::uint8_t verb) {
    switch (verb) {
    case WILL:
        return "WILL";
    case WONT:
        return "WONT";
    case DO:
        return "DO";
    case DONT:
        return "DONT";
    default:
        return "?";
    }
}

// The record 7D FF becomes 7D FF FF FF EF: the data byte is doubled, while the IAC of the end mark
// is not, which is how the receiver tells them apart.
void AppendRecord(std::string& out, const Bytes& record) {
    for (std::uint8_t b : record) {
        out.push_back(static_cast<char>(b));
        if (b == IAC) out.push_back(static_cast<char>(IAC));
    }
    out.push_back(static_cast<char>(IAC));
    out.push_back(static_cast<char>(EOR));
}

void AppendText(std::string& out, std::string_view text) {
    for (char c : text) {
        out.push_back(c);
        // The cast matters where char is signed: there 0xFF would compare as -1 and never equal
        // IAC.
        if (static_cast<std::uint8_t>(c) == IAC) out.push_back(c);
    }
}

} // namespace demohost::telnet
