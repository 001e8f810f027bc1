// The option commands a TN3270 host sends to start a session (as Hercules
// does: DO TTYPE, SB TTYPE SEND, DO/WILL EOR, DO/WILL BINARY) and the
// program's exact replies, for scripted hosts.
#pragma once

#include <initializer_list>
#include <string>

namespace tn3270test {

inline std::string Wire(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

inline std::string HostNegotiation() {
    return Wire({0xFF, 0xFD, 0x18, 0xFF, 0xFA, 0x18, 0x01, 0xFF, 0xF0, 0xFF, 0xFD,
                 0x19, 0xFF, 0xFB, 0x19, 0xFF, 0xFD, 0x00, 0xFF, 0xFB, 0x00});
}

inline std::string NegotiationReplies(const std::string& termType = "IBM-3278-2") {
    return Wire({0xFF, 0xFB, 0x18, 0xFF, 0xFA, 0x18, 0x00}) + termType +
           Wire({0xFF, 0xF0, 0xFF, 0xFB, 0x19, 0xFF, 0xFD, 0x19, 0xFF, 0xFB, 0x00, 0xFF, 0xFD,
                 0x00});
}

} // namespace tn3270test
