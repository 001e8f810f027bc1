// What the program accepts from a host before Telnet START_TLS has put the
// session under TLS: DO START_TLS (answered WILL and FOLLOWS at once) and
// the host's FOLLOWS, after which the very next bytes are TLS. Anything
// else means the host does not offer START_TLS, and it gets no Telnet data
// at all from us. Pure: bytes in, a verdict out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::uint8_t OPT_START_TLS = 0x2E;
inline constexpr std::uint8_t START_TLS_FOLLOWS = 0x01;

enum class GateVerdict : std::uint8_t { Wait, StartTls, Refused };

struct StartTlsGate {
    std::vector<std::uint8_t> seen; // the bytes of the command being read
    bool willSent = false;
};

struct GateStep {
    GateVerdict verdict = GateVerdict::Wait;
    std::vector<std::uint8_t> reply; // to send in the clear
    std::size_t used = 0;            // bytes of the block read; the rest is TLS
    std::string reason;              // for Refused
};

GateStep FeedStartTlsGate(StartTlsGate& gate, const std::uint8_t* bytes, std::size_t length);
