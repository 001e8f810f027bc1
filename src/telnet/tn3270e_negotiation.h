// The client's side of the TN3270E subnegotiation: device type and LU name,
// then the functions, with the host's counter-proposals followed until both
// sides agree. Pure: bytes in, replies and a verdict out.
#pragma once

#include "telnet/tn3270e_bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tn3270e {

struct NegotiationConfig {
    std::string deviceType = "IBM-3278-2"; // sent as it is, upper case
    std::string luName;                    // empty: any LU
    FunctionSet wanted = TerminalFunctions;
};

enum class Phase : std::uint8_t {
    AwaitSend,      // WILL TN3270E sent; the host asks for the device type
    AwaitDevice,    // DEVICE-TYPE REQUEST sent
    AwaitFunctions, // FUNCTIONS REQUEST sent
    Done,           // both agreed: TN3270E records from now on
    Failed,         // given up (fallback or end of session)
};

// What the caller does after a subnegotiation.
enum class Verdict : std::uint8_t {
    Continue,   // send the reply (if any) and wait
    Agreed,     // send the reply (if any); TN3270E is in force
    FallBack,   // send IAC WONT TN3270E; plain TN3270 may follow
    EndSession, // the host cannot give what was asked: close with the reason
};

struct Step {
    Verdict verdict = Verdict::Continue;
    std::vector<std::uint8_t> reply; // whole: IAC SB TN3270E ... IAC SE
    std::vector<std::string> log;
    std::string reason; // for EndSession
};

// Rounds of function counter-proposals after which the client gives up.
inline constexpr int MaxFunctionRounds = 8;

struct Negotiation {
    NegotiationConfig config;
    Phase phase = Phase::AwaitSend;
    FunctionSet proposed = 0; // the list in our last FUNCTIONS REQUEST
    FunctionSet agreed = 0;
    int functionRounds = 0;
    std::string deviceType; // as the host confirmed it
    std::string deviceName; // the LU the host assigned
};

void StartNegotiation(Negotiation& n, const NegotiationConfig& config);
// body: the bytes between IAC SB TN3270E and IAC SE, IAC IAC undoubled.
Step Subnegotiation(Negotiation& n, const std::uint8_t* body, std::size_t length);

// IAC SB TN3270E <body> IAC SE, with 0xFF in the body doubled.
std::vector<std::uint8_t> FrameSubnegotiation(const std::vector<std::uint8_t>& body);

} // namespace tn3270e
