/*
 * Works out the reply to each TN3270E subnegotiation from the host and moves a Negotiation through
 * its phases, without sending anything itself. StartNegotiation must come first; then each
 * received body goes to Subnegotiation, which picks a handler by the leading code and phase. The
 * handler returns a Step whose reply, log lines and verdict the caller carries out. The usual path
 * is a device request, the host's device answer, a functions request, and agreement, with the
 * proposed set narrowing at each counter-proposal.
 */
#include "telnet/tn3270e_negotiation.h"

#include "telnet/telnet_bytes.h"

#include <algorithm>
#include <cctype>

namespace tn3270e {

namespace {

constexpr std::uint8_t Byte(Code c) {
    return static_cast<std::uint8_t>(c);
}

std::string Upper(std::string text) {
    // The cast to unsigned char matters: toupper is undefined for a negative char other than EOF.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// NVT ASCII name up to the next command byte (codes below 0x20 are commands).
std::string NameAt(const std::uint8_t*& p, const std::uint8_t* end) {
    std::string name;
    // On return p stands on the byte that ended the name, so DeviceIs can test it for Connect.
    // Bytes from 0x7F up are skipped without ending the name.
    while (p < end && *p >= 0x20) {
        if (*p < 0x7F) name += static_cast<char>(*p);
        ++p;
    }
    return name;
}

// Lists the codes of the set bits in rising order. A Request for set 0x15 has the body 03 07 00 02
// 04, which framing turns into FF FA 28 03 07 00 02 04 FF F0.
std::vector<std::uint8_t> FunctionsMessage(Code code, FunctionSet set) {
    std::vector<std::uint8_t> body = {Byte(Code::Functions), Byte(code)};
    for (unsigned f = 0; f < 8; ++f)
        if (set & (1u << f)) body.push_back(static_cast<std::uint8_t>(f));
    return FrameSubnegotiation(body);
}

// Also reached while functions are being discussed: a new SEND DEVICE-TYPE takes the phase back to
// AwaitDevice, and DeviceIs then starts the functions afresh. Without a configured LU name the
// Connect part is left out and the host chooses.
Step RequestDevice(Negotiation& n) {
    Step s;
    std::vector<std::uint8_t> body = {Byte(Code::DeviceType), Byte(Code::Request)};
    body.insert(body.end(), n.config.deviceType.begin(), n.config.deviceType.end());
    std::string line = "TN3270E: requesting device type " + n.config.deviceType;
    if (!n.config.luName.empty()) {
        body.push_back(Byte(Code::Connect));
        body.insert(body.end(), n.config.luName.begin(), n.config.luName.end());
        line += " for LU " + n.config.luName;
    }
    s.reply = FrameSubnegotiation(body);
    s.log.push_back(line);
    n.phase = Phase::AwaitDevice;
    return s;
}

// Phase Failed is final: Subnegotiation returns an empty Step for whatever follows, until
// StartNegotiation resets the record.
Step Fail(Negotiation& n, Verdict verdict, const std::string& why) {
    Step s;
    s.verdict = verdict;
    s.reason = why;
    s.log.push_back(verdict == Verdict::FallBack ? "TN3270E: " + why + "; using plain TN3270"
                                                 : "TN3270E: " + why);
    n.phase = Phase::Failed;
    return s;
}

Step DeviceIs(Negotiation& n, const std::uint8_t* p, const std::uint8_t* end) {
    n.deviceType = NameAt(p, end);
    n.deviceName.clear();
    if (p < end && *p == Byte(Code::Connect)) {
        ++p;
        n.deviceName = NameAt(p, end);
    }
    // An LU asked for by name must be the one assigned, ignoring case, since the name was sent as
    // configured; a missing name counts as a mismatch. With no LU configured, whatever the host
    // assigned is accepted.
    if (!n.config.luName.empty() && Upper(n.deviceName) != Upper(n.config.luName))
        return Fail(n, Verdict::EndSession,
                    "the host assigned LU " + (n.deviceName.empty() ? "(none)" : n.deviceName) +
                        " instead of " + n.config.luName);
    Step s;
    s.log.push_back("TN3270E: device type " + n.deviceType + ", LU " +
                    (n.deviceName.empty() ? "(none)" : n.deviceName));
    // The mask keeps a configured set from proposing a function the terminal cannot carry out.
    n.proposed = n.config.wanted & TerminalFunctions;
    n.functionRounds = 0;
    s.reply = FunctionsMessage(Code::Request, n.proposed);
    s.log.push_back("TN3270E: requesting functions " + FunctionNames(n.proposed));
    n.phase = Phase::AwaitFunctions;
    return s;
}

// The outcome depends on the configuration: a refused request for a named LU ends the session,
// while one without a name falls back to plain TN3270. A Reason code with no byte after it still
// reads as "no reason given".
Step DeviceReject(Negotiation& n, const std::uint8_t* p, const std::uint8_t* end) {
    std::string reason = "no reason given";
    if (p < end && *p == Byte(Code::Reason) && p + 1 < end) reason = ReasonText(p[1]);
    if (!n.config.luName.empty())
        return Fail(n, Verdict::EndSession,
                    "the host refused LU " + n.config.luName + ": " + reason);
    return Fail(n, Verdict::FallBack,
                "the host refused device type " + n.config.deviceType + ": " + reason);
}

Step Device(Negotiation& n, const std::uint8_t* p, const std::uint8_t* end) {
    if (p == end) return {};
    const std::uint8_t code = *p++;
    if (n.phase != Phase::AwaitDevice) {
        Step s;
        s.log.push_back("TN3270E: device-type message out of turn ignored");
        return s;
    }
    if (code == Byte(Code::Is)) return DeviceIs(n, p, end);
    if (code == Byte(Code::Reject)) return DeviceReject(n, p, end);
    Step s;
    s.log.push_back("TN3270E: unknown device-type message ignored");
    return s;
}

// A list from the host: codes it names, unknown ones dropped.
FunctionSet ListAt(const std::uint8_t* p, const std::uint8_t* end, bool& hadUnknown) {
    FunctionSet set = 0;
    hadUnknown = false;
    for (; p < end; ++p) {
        // The limit keeps the bit inside the 8-bit set. Codes from 8 up leave no trace in it, so
        // hadUnknown is the only sign of them.
        if (*p < 8)
            set = static_cast<FunctionSet>(set | (1u << *p));
        else
            hadUnknown = true;
    }
    return set;
}

// The reply is empty when the host's IS closed the exchange, and a FUNCTIONS IS when the client
// accepts the host's request.
Step Agree(Negotiation& n, FunctionSet set, std::vector<std::uint8_t> reply) {
    Step s;
    s.verdict = Verdict::Agreed;
    s.reply = std::move(reply);
    n.agreed = set;
    n.phase = Phase::Done;
    s.log.push_back("TN3270E: functions agreed: " + FunctionNames(set));
    return s;
}

Step Functions(Negotiation& n, const std::uint8_t* p, const std::uint8_t* end) {
    if (p == end || n.phase != Phase::AwaitFunctions) {
        Step s;
        s.log.push_back("TN3270E: functions message out of turn ignored");
        return s;
    }
    const std::uint8_t code = *p++;
    bool hadUnknown = false;
    const FunctionSet listed = ListAt(p, end, hadUnknown);
    if (code == Byte(Code::Is)) {
        // The host should repeat our list; what it names is what it will use,
        // and only functions we asked for are taken up.
        const FunctionSet set = listed & n.proposed;
        return Agree(n, set, {});
    }
    if (code != Byte(Code::Request)) {
        Step s;
        s.log.push_back("TN3270E: unknown functions message ignored");
        return s;
    }
    // A counter-proposal. Accept it when we can carry out every function in
    // it; otherwise answer with what is left after removing the rest. We
    // never add a function back, so the lists can only shrink and the
    // exchange ends.
    const FunctionSet usable = listed & n.proposed & TerminalFunctions;
    // Suppose 0x15 was proposed and the host requests codes 0, 2 and 3, which is 0x0D. Then usable
    // is 0x05, differs from listed, and goes back as a new request. The hadUnknown test is needed
    // because a list of 0, 2 and 9 would otherwise look fully usable.
    if (usable == listed && !hadUnknown)
        return Agree(n, usable, FunctionsMessage(Code::Is, usable));
    // The count rises before the test, so eight counter-proposals are answered and the ninth gives
    // up. This also stops a host that keeps repeating the same list.
    if (++n.functionRounds > MaxFunctionRounds)
        return Fail(n, Verdict::FallBack, "no agreement on functions");
    // The next answer is masked with this set, so a function dropped once cannot return in a later
    // round.
    n.proposed = usable;
    Step s;
    s.reply = FunctionsMessage(Code::Request, usable);
    s.log.push_back("TN3270E: host proposed " + FunctionNames(listed) + "; answering with " +
                    FunctionNames(usable));
    return s;
}

} // namespace

// Wipes the phase, round count and names of an earlier run. Only the device type is put in upper
// case; the LU name stays as configured.
void StartNegotiation(Negotiation& n, const NegotiationConfig& config) {
    n = Negotiation{};
    n.config = config;
    n.config.deviceType = Upper(config.deviceType);
}

Step Subnegotiation(Negotiation& n, const std::uint8_t* body, std::size_t length) {
    const std::uint8_t* p = body;
    const std::uint8_t* const end = body + length;
    // An empty body, or one arriving after failure, gives a Step with verdict Continue, no reply
    // and no log line.
    if (n.phase == Phase::Failed || p == end) return {};
    const std::uint8_t code = *p++;
    // SEND DEVICE-TYPE: the host asks for the device type (also after a
    // reject, when it wants the request again).
    if (code == Byte(Code::Send) && p < end && *p == Byte(Code::DeviceType) &&
        n.phase != Phase::Done)
        return RequestDevice(n);
    if (code == Byte(Code::DeviceType)) return Device(n, p, end);
    if (code == Byte(Code::Functions)) return Functions(n, p, end);
    Step s;
    s.log.push_back("TN3270E: subnegotiation " + std::to_string(code) + " ignored");
    return s;
}

// Doubling keeps a 0xFF in the body from being read as the start of a command: body 03 FF becomes
// FF FA 28 03 FF FF FF F0. Callers pass the body undoubled.
std::vector<std::uint8_t> FrameSubnegotiation(const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> out = {telnet::IAC, telnet::SB, OPT_TN3270E};
    for (std::uint8_t b : body) {
        out.push_back(b);
        if (b == telnet::IAC) out.push_back(b);
    }
    out.push_back(telnet::IAC);
    out.push_back(telnet::SE);
    return out;
}

} // namespace tn3270e
