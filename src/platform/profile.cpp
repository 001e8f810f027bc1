#include "platform/profile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include <unistd.h>

namespace plat {

namespace {

// The lines of a profile file as they stand, so that a write keeps every
// other line (comments, other sections, odd lines) exactly.
struct ProfileText {
    std::vector<std::string> lines;
    std::string lineEnd = "\n";
    bool exists = false;
};

ProfileText ReadProfileText(const std::string& file) {
    ProfileText text;
    std::ifstream in(file, std::ios::binary);
    if (!in) return text;
    text.exists = true;
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string all = buffer.str();
    if (all.find("\r\n") != std::string::npos) text.lineEnd = "\r\n";
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        text.lines.push_back(line);
        start = end + 1;
    }
    return text;
}

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// "[name]" gives name; anything else is not a section header.
bool SectionName(const std::string& line, std::string& name) {
    std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[') return false;
    std::size_t close = t.find(']');
    if (close == std::string::npos) return false;
    name = Trim(t.substr(1, close - 1));
    return true;
}

bool KeyLine(const std::string& line, std::string& key, std::string& value) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') return false;
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    key = Trim(line.substr(0, eq));
    value = Trim(line.substr(eq + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return !key.empty();
}

// Index range of the section's body: [first, last) with last just after its
// last key line; first == npos when the section is absent.
struct SectionSpan {
    std::size_t header = std::string::npos;
    std::size_t lastKeyEnd = 0;
};

SectionSpan FindSection(const ProfileText& text, const std::string& section) {
    SectionSpan span;
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        std::string name;
        if (SectionName(text.lines[i], name)) {
            if (span.header != std::string::npos) break;
            if (SameName(name, section)) {
                span.header = i;
                span.lastKeyEnd = i + 1;
            }
            continue;
        }
        if (span.header == std::string::npos) continue;
        if (!Trim(text.lines[i]).empty()) span.lastKeyEnd = i + 1;
    }
    return span;
}

bool FindKey(const ProfileText& text, const SectionSpan& span, const std::string& key,
             std::size_t& index, std::string& value) {
    if (span.header == std::string::npos) return false;
    for (std::size_t i = span.header + 1; i < span.lastKeyEnd; ++i) {
        std::string k, v, name;
        if (SectionName(text.lines[i], name)) break;
        if (KeyLine(text.lines[i], k, v) && SameName(k, key)) {
            index = i;
            value = v;
            return true;
        }
    }
    return false;
}

bool WriteAtomically(const std::string& file, const ProfileText& text) {
    const std::string temp = file + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        for (const std::string& line : text.lines)
            out << line << text.lineEnd;
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

std::string systemProfilePath;

} // namespace

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, int size,
                                    const std::string& file) {
    if (size <= 0) return {};
    const std::size_t room = static_cast<std::size_t>(size - 1);
    ProfileText text = ReadProfileText(file);
    SectionSpan span = FindSection(text, section);
    std::size_t index = 0;
    std::string value;
    if (!FindKey(text, span, key, index, value)) value = defaultValue;
    return value.substr(0, std::min(room, value.size()));
}

int GetPrivateProfileInt(const std::string& section, const std::string& key, int defaultValue,
                         const std::string& file) {
    ProfileText text = ReadProfileText(file);
    SectionSpan span = FindSection(text, section);
    std::size_t index = 0;
    std::string value;
    if (!FindKey(text, span, key, index, value)) return defaultValue;
    std::size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
    long long number = 0;
    while (i < value.size() && std::isdigit(static_cast<unsigned char>(value[i]))) {
        number = number * 10 + (value[i++] - '0');
        if (number > 0x7FFFFFFFLL) number = 0x7FFFFFFFLL; // saturate, never overflow
    }
    return static_cast<int>(negative ? -number : number);
}

namespace {

// Sets or (with a null value) removes one key in the text; false when nothing changed.
bool ApplyProfileEntry(ProfileText& text, const std::string& section, const std::string& key,
                       const char* value) {
    SectionSpan span = FindSection(text, section);
    std::size_t index = 0;
    std::string old;
    const bool found = FindKey(text, span, key, index, old);
    if (!value) {
        if (!found) return false;
        text.lines.erase(text.lines.begin() + static_cast<std::ptrdiff_t>(index));
        return true;
    }
    const std::string line = key + "=" + value;
    if (found) {
        text.lines[index] = line;
    } else if (span.header != std::string::npos) {
        text.lines.insert(text.lines.begin() + static_cast<std::ptrdiff_t>(span.lastKeyEnd), line);
    } else {
        if (!text.lines.empty() && !Trim(text.lines.back()).empty()) text.lines.emplace_back();
        text.lines.push_back("[" + section + "]");
        text.lines.push_back(line);
    }
    return true;
}

} // namespace

bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const char* value, const std::string& file) {
    ProfileText text = ReadProfileText(file);
    // Nothing to remove: a missing file stays missing.
    if (!ApplyProfileEntry(text, section, key, value)) return true;
    return WriteAtomically(file, text);
}

bool WritePrivateProfileStrings(const std::string& section,
                                const std::vector<ProfileEntry>& entries,
                                const std::string& file) {
    ProfileText text = ReadProfileText(file);
    bool changed = false;
    for (const ProfileEntry& entry : entries)
        changed = ApplyProfileEntry(text, section, entry.key,
                                    entry.value ? entry.value->c_str() : nullptr) ||
                  changed;
    return !changed || WriteAtomically(file, text);
}

void SetSystemProfilePath(const std::string& path) {
    systemProfilePath = path;
}
std::string SystemProfilePath() {
    return systemProfilePath;
}

std::string GetProfileString(const std::string& section, const std::string& key,
                             const std::string& defaultValue, int size) {
    return GetPrivateProfileString(section, key, defaultValue, size, systemProfilePath);
}

} // namespace plat
