// The session's byte stream between the socket and the Telnet reader: as
// it is, under TLS from the connect, or under TLS after Telnet START_TLS.
// Under TLS nothing ever goes out in the clear: what is sent before the
// session is secure is refused.
#pragma once

#include <cstdint>
#include <string>

enum class Security : std::uint8_t { None, Tls, StartTls };
// "none", "tls", "starttls" (any case); false for another text.
bool ParseSecurity(const std::string& text, Security& security);
const char* SecurityName(Security security);
// The port a host is reached on when the settings name none.
std::uint16_t DefaultPort(Security security);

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
// False when the bytes take the plain path (no TLS on this session).
bool TransportSends(int socket, const std::uint8_t* bytes, int count, int& result);
// Whether the session is under TLS now (the status row shows it).
bool TransportSecure();
// On close: close_notify when the session was secure, then forget it.
void EndTransport(int socket);
