/*
 * Keeps a most-recent-first list in ten numbered profile keys. Reading splits each value at its
 * commas and skips what does not parse. Remembering reads that list, takes out the matching
 * session, puts the new one in front and writes all ten keys together, so a skipped value is not
 * carried over.
 */
#include "core/remembered_hosts.h"

#include "platform/profile.h"

#include <cctype>

namespace {

constexpr const char* Section = "hosts";

std::string KeyOf(std::size_t index) {
    return "host" + std::to_string(index + 1);
}

// The result has at least one field, even for an empty value, so callers may read fields[0]
// unchecked. "a,,b" gives three fields, the middle one empty.
std::vector<std::string> Fields(const std::string& value) {
    std::vector<std::string> fields(1);
    for (char c : value) {
        if (c == ',')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// Five digits at most keep the sum below 100000, so it cannot overflow before the range test:
// 65535 passes, 65536 fails. The port is untouched on failure.
bool ParsePort(const std::string& text, std::uint16_t& port) {
    if (text.empty() || text.size() > 5) return false;
    long value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + (c - '0');
    }
    if (value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

// Security is not compared, so reconnecting with another security replaces the entry instead of
// adding a second one.
bool SameSession(const RememberedHost& a, const RememberedHost& b) {
    return a.host == b.host && a.port == b.port && a.luName == b.luName;
}

} // namespace

std::vector<RememberedHost> ReadRememberedHosts(const std::string& iniPath) {
    std::vector<RememberedHost> hosts;
    for (std::size_t i = 0; i < RememberedHostRoom; ++i) {
        const std::string value =
            plat::GetPrivateProfileString(Section, KeyOf(i), "", 256, iniPath);
        const std::vector<std::string> fields = Fields(value);
        RememberedHost entry;
        // An unused key is skipped rather than taken as the end, so entries after a gap are still
        // found.
        if (fields[0].empty() || fields.size() > 4) continue;
        entry.host = fields[0];
        // "h" alone keeps the default port 23, while "h," has an empty port field and is dropped.
        if (fields.size() > 1 && !ParsePort(fields[1], entry.port)) continue;
        if (fields.size() > 2) entry.luName = fields[2];
        if (fields.size() > 3 && !fields[3].empty()) entry.security = fields[3];
        hosts.push_back(entry);
    }
    return hosts;
}

bool RememberHost(const RememberedHost& session, const std::string& iniPath) {
    if (session.host.empty()) return true;
    std::vector<RememberedHost> hosts = ReadRememberedHosts(iniPath);
    std::erase_if(hosts, [&](const RememberedHost& h) { return SameSession(h, session); });
    hosts.insert(hosts.begin(), session);
    if (hosts.size() > RememberedHostRoom) hosts.resize(RememberedHostRoom);
    // One write for the whole list: a reader (or a program stopped half-way)
    // never sees the new first entry beside the old rest.
    std::vector<plat::ProfileEntry> entries;
    // The loop covers all ten keys, not just the hosts: with three hosts, host4 to host10 go into
    // the write without a value.
    for (std::size_t i = 0; i < RememberedHostRoom; ++i) {
        plat::ProfileEntry entry{KeyOf(i), std::nullopt};
        if (i < hosts.size()) {
            const RememberedHost& h = hosts[i];
            entry.value = h.host + "," + std::to_string(h.port) + "," + h.luName + "," + h.security;
        }
        entries.push_back(std::move(entry));
    }
    return plat::WritePrivateProfileStrings(Section, entries, iniPath);
}

std::string RememberedHostLabel(const RememberedHost& entry) {
    // The brackets keep the port apart from the address's own colons: "::1" with port 23 becomes
    // "[::1]:23".
    const bool ipv6 = entry.host.find(':') != std::string::npos;
    std::string label =
        (ipv6 ? "[" + entry.host + "]" : entry.host) + ":" + std::to_string(entry.port);
    if (!entry.luName.empty()) label += " LU " + entry.luName;
    if (entry.security != "none") label += " " + entry.security;
    return label;
}
