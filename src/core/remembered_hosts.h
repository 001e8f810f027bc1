// The last sessions, most recent first, kept in the INI file's section
// [hosts] as host1 to host10 = HOST,PORT,LU,SECURITY.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::size_t RememberedHostRoom = 10;

struct RememberedHost {
    std::string host;
    std::uint16_t port = 23;
    std::string luName;            // empty: none asked for
    std::string security = "none"; // "none", "tls" or "starttls"
};

// Entries that do not parse are left out.
std::vector<RememberedHost> ReadRememberedHosts(const std::string& iniPath);
// Puts the session first; an older entry for the same host, port and LU
// goes. False when the file could not be written.
bool RememberHost(const RememberedHost& session, const std::string& iniPath);
// How the Host dialog lists an entry: "host:port", an IPv6 address in
// brackets, the LU and the security after it when there are any.
std::string RememberedHostLabel(const RememberedHost& entry);
