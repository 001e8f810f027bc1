// The session's byte stream between the socket and the Telnet reader: as
// it is, under TLS from the connect, or under TLS after Telnet START_TLS.
// Under TLS nothing ever goes out in the clear: what is sent before the
// session is secure is refused.
#pragma once

#include "core/security_setting.h"

#include <cstdint>
#include <string>

struct TransportSettings {
    Security security = Security::None;
    std::string host;
    std::uint16_t port = 23;
    std::string caFile, certFile, keyFile;
    std::string iniPath; // where trusted certificates are kept
};

// After the connect: TLS starts at once, or START_TLS is awaited.
void BeginTransport(int socket, const TransportSettings& settings);
// Received bytes, handed on as plaintext to the Telnet reader.
void TransportReceived(int socket, const std::uint8_t* bytes, int count);
// Whether the session is under TLS now, and whether TLS was asked for and
// has neither been set up nor failed yet.
bool TransportSecure();
bool TransportSecuring();
// The time for START_TLS and the handshake (the connect's time limit) is up.
void SecureStartTimedOut();
// On close: close_notify when the session was secure, then forget it
// (also with socket -1, for a new run).
void EndTransport(int socket);
