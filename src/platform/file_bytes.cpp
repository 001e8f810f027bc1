/*
 * Reads from the start of a file in pieces of up to 4096 bytes until its end, an error or the
 * limit.
 */
#include "platform/file_bytes.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace plat {

std::optional<std::string> ReadFileBytes(const std::string& path, std::size_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string all;
    char chunk[4096];
    while (all.size() < limit) {
        // With a limit of 5000, a full first chunk leaves at most 904.
        const ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, limit - all.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        all.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return all;
}

} // namespace plat
