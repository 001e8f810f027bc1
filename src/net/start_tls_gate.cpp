/*
 * Checks a host's opening bytes against the two commands it must send, in order, before TLS
 * starts. Progress is kept in the caller's gate, so a command may be split over several blocks,
 * and the step's count of used bytes tells where TLS begins.
 */
#include "net/start_tls_gate.h"

#include "telnet/telnet_bytes.h"

#include <cstdio>

using namespace telnet;

namespace {

const std::vector<std::uint8_t> DoStartTls = {IAC, DO, OPT_START_TLS};
const std::vector<std::uint8_t> Follows = {IAC, SB, OPT_START_TLS, START_TLS_FOLLOWS, IAC, SE};

// Whether 'seen' is still the start of 'whole'.
bool Prefix(const std::vector<std::uint8_t>& seen, const std::vector<std::uint8_t>& whole) {
    if (seen.size() > whole.size()) return false;
    for (std::size_t i = 0; i < seen.size(); ++i)
        if (seen[i] != whole[i]) return false;
    return true;
}

std::string Describe(const std::vector<std::uint8_t>& seen) {
    // The gate refuses at the first differing byte, so three bytes starting like this mean IAC DO
    // with another option: IAC DO 24 gives "it sent DO 24". IAC WILL already differs at its second
    // byte and gets the last text.
    if (seen.size() >= 3 && seen[0] == IAC && seen[1] >= WILL) {
        static const char* const verbs[] = {"WILL", "WONT", "DO", "DONT"};
        char text[64];
        std::snprintf(text, sizeof text, "it sent %s %u", verbs[seen[1] - WILL], seen[2]);
        return text;
    }
    if (!seen.empty() && seen[0] != IAC) return "it sent data";
    return "it sent another Telnet command";
}

} // namespace

GateStep FeedStartTlsGate(StartTlsGate& gate, const std::uint8_t* bytes, std::size_t length) {
    GateStep step;
    while (step.used < length) {
        gate.seen.push_back(bytes[step.used++]);
        const std::vector<std::uint8_t>& expected = gate.willSent ? Follows : DoStartTls;
        if (!Prefix(gate.seen, expected)) {
            step.verdict = GateVerdict::Refused;
            step.reason = "the host does not offer START_TLS (" + Describe(gate.seen) + ")";
            return step;
        }
        if (gate.seen.size() < expected.size()) continue;
        gate.seen.clear();
        if (!gate.willSent) {
            gate.willSent = true;
            // One block can hold both commands: 3 + 6 bytes followed by TLS give used = 9 and
            // StartTls in the same step as this reply, so the reply has to go out before TLS
            // begins.
            step.reply = {IAC, WILL, OPT_START_TLS};
            step.reply.insert(step.reply.end(), Follows.begin(), Follows.end());
            continue;
        }
        step.verdict = GateVerdict::StartTls;
        return step;
    }
    return step;
}
