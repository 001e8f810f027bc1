// Certificates the user chose to trust for one host and port, kept in the
// INI section [trusted certificates] as "host:port=SHA-256 fingerprint".
#pragma once

#include <cstdint>
#include <string>

inline constexpr const char* TrustedCertificatesSection = "trusted certificates";

// "host:port", an IPv6 address in brackets.
std::string TrustKey(const std::string& host, std::uint16_t port);
// The fingerprint trusted for this host and port, or "".
std::string TrustedFingerprint(const std::string& iniPath, const std::string& host,
                               std::uint16_t port);
// False when the INI file could not be written.
bool TrustCertificate(const std::string& iniPath, const std::string& host, std::uint16_t port,
                      const std::string& fingerprint);
