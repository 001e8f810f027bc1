// INI profile files: sections in brackets, "key=value" lines, names compared
// without regard to case, other lines kept as they are. Writes are atomic.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Returns at most size - 1 characters (the size counts the terminating NUL).
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, int size,
                                    std::string_view file);
// Leading blanks, optional sign, digits; a value without digits gives 0.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         std::string_view file);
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
                                const std::vector<ProfileEntry>& entries, const std::string& file);
// What that write makes of a profile file's bytes (a missing file has none),
// without a file: no value when nothing changes. Bytes an open
// ProfileReadScope holds are not parsed again.
std::optional<std::string> EditedProfileBytes(std::string_view bytes, const std::string& section,
                                              const std::vector<ProfileEntry>& entries);

// While one lives, each profile file is read once and later reads are
// served from that reading; a write through WritePrivateProfileString reads
// the file anew. For a run of many reads, such as the start-up's.
class ProfileReadScope {
  public:
    ProfileReadScope();
    // Also serves 'file' from these bytes instead of reading it, until a
    // write through WritePrivateProfileString reads the file itself.
    ProfileReadScope(const std::string& file, std::string_view bytes);
    ~ProfileReadScope();
    ProfileReadScope(const ProfileReadScope&) = delete;
    ProfileReadScope& operator=(const ProfileReadScope&) = delete;
};

// Reads of one section of one file, each as GetPrivateProfileString and
// GetPrivateProfileInt give it, for a run of reads: within a
// ProfileReadScope the file's reading and the section are looked up once
// (again after any reading changes), not at every read. The names are kept
// as views: they must outlive it.
class ProfileSectionReads {
  public:
    ProfileSectionReads(std::string_view section, std::string_view file);
    std::string String(std::string_view key, std::string_view defaultValue, int size) const;
    int Int(std::string_view key, int defaultValue) const;

  private:
    bool Current() const;
    std::string_view section, file;
    const void* reading = nullptr; // the reading's text and its section, as looked up
    const void* found = nullptr;
    std::uint64_t generation = 0;
};

// The system profile (section "windows": device, spooler) is a file of the
// same form; its path is set by start-up.
void SetSystemProfilePath(const std::string& path);
std::string SystemProfilePath();
std::string GetProfileString(std::string_view section, std::string_view key,
                             std::string_view defaultValue, int size);

} // namespace plat
