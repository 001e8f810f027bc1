// A file's bytes in one string, read with the plain calls (no stream
// buffers), so that a parser can work on memory alone.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>

namespace plat {

// At most 'limit' bytes from the start of the file; no value when it cannot
// be opened. A file that opens but cannot be read (a directory) gives what
// was read: nothing.
std::optional<std::string>
ReadFileBytes(const std::string& path, std::size_t limit = std::numeric_limits<std::size_t>::max());

} // namespace plat
