/*
 * Reads and writes trusted fingerprints in an INI file; both directions build the entry's name
 * with TrustKey, so a lookup must give the same host and port as the store did.
 */
#include "net/trusted_certificates.h"

#include "platform/profile.h"

namespace {
// A SHA-256 fingerprint as text: 32 pairs of hex digits with colons.
constexpr int FingerprintRoom = 128;
} // namespace

std::string TrustKey(const std::string& host, std::uint16_t port) {
    // An address already in brackets is not wrapped again: "::1" and "[::1]" with port 992 both
    // give "[::1]:992".
    const bool ipv6 = host.find(':') != std::string::npos && host.front() != '[';
    return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string TrustedFingerprint(const std::string& iniPath, const std::string& host,
                               std::uint16_t port) {
    return plat::GetPrivateProfileString(TrustedCertificatesSection, TrustKey(host, port), "",
                                         FingerprintRoom, iniPath);
}

bool TrustCertificate(const std::string& iniPath, const std::string& host, std::uint16_t port,
                      const std::string& fingerprint) {
    return plat::WritePrivateProfileString(TrustedCertificatesSection, TrustKey(host, port),
                                           fingerprint.c_str(), iniPath);
}
