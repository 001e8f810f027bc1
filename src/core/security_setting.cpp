/*
 * Turns the text of a security setting into its enum value and picks the default port for that
 * value.
 */
#include "core/security_setting.h"

#include <cctype>

bool ParseSecurity(const std::string& text, Security& security) {
    std::string word;
    // Spaces are dropped wherever they stand, so "Start TLS" reads as starttls and blanks alone
    // give None.
    for (char c : text)
        if (c != ' ') word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (word == "none" || word.empty())
        security = Security::None;
    else if (word == "tls")
        security = Security::Tls;
    else if (word == "starttls")
        security = Security::StartTls;
    else
        return false;
    return true;
}

std::uint16_t DefaultPort(Security security) {
    return security == Security::Tls ? 992 : 23;
}
