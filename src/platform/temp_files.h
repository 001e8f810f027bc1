// Temporary files and plain write-only file handles (the old _lopen,
// _lwrite, _lclose family) for print output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

inline constexpr int HFILE_ERROR = -1;

// The system's directory for temporary files (TMPDIR, else /tmp).
std::string TempDirectory();
// Creates a new, empty file in the temporary directory whose name starts
// with the prefix, open for writing from its start: returns its handle and
// puts its full path in 'path'; HFILE_ERROR and "" when none could be made.
int CreateTempFile(const std::string& prefix, std::string& path);

// Opens an existing file for writing from its start; HFILE_ERROR on failure.
int OpenFileForWrite(const std::string& path);
// Opens a file or device for appending, creating a missing file.
int OpenFileForAppend(const std::string& path);
// Writes every byte; returns the count written, or HFILE_ERROR.
int WriteFile(int handle, const std::uint8_t* bytes, std::size_t count);
int CloseFile(int handle);
bool DeleteFile(const std::string& path);
// Size in bytes, -1 when the file does not exist.
long long FileSize(const std::string& path);

} // namespace plat
