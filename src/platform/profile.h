// INI profile files: sections in brackets, "key=value" lines, names compared
// without regard to case, other lines kept as they are. Writes are atomic.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plat {

// Returns at most size - 1 characters (the size counts the terminating NUL).
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, int size,
                                    const std::string& file);
// Leading blanks, optional sign, digits; a value without digits gives 0.
int GetPrivateProfileInt(const std::string& section, const std::string& key, int defaultValue,
                         const std::string& file);
// A null value removes the key. Returns false when the file could not be written.
bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const char* value, const std::string& file);
// Several keys of one section in a single atomic write, so that a reader never
// sees some of them changed and others not. No value removes the key.
struct ProfileEntry {
    std::string key;
    std::optional<std::string> value;
};
bool WritePrivateProfileStrings(const std::string& section,
                                const std::vector<ProfileEntry>& entries,
                                const std::string& file);

// The system profile (section "windows": device, spooler) is a file of the
// same form; its path is set by start-up.
void SetSystemProfilePath(const std::string& path);
std::string SystemProfilePath();
std::string GetProfileString(const std::string& section, const std::string& key,
                             const std::string& defaultValue, int size);

} // namespace plat
