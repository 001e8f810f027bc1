// The SECURITY setting: how a session's bytes are protected.
#pragma once

#include <cstdint>
#include <string>

enum class Security : std::uint8_t { None, Tls, StartTls };
// "none", "tls", "starttls" (any case); false for another text.
bool ParseSecurity(const std::string& text, Security& security);
// The port a host is reached on when the settings name none.
std::uint16_t DefaultPort(Security security);
